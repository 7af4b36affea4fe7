#include "feed/picture_prefetch.h"

#include "feed/picture_loader.h"
#include "feed/temp_registry.h"
#include "platform/fetcher.h"

namespace vs {

PicturePrefetch::PicturePrefetch(std::vector<PictureJob> jobs, std::vector<std::unique_ptr<Fetcher>> fetchers,
                                 QSize shownSize, qreal devicePixelRatio)
    : jobs_(std::move(jobs)),
      fetchers_(std::move(fetchers)),
      shownSize_(shownSize),
      devicePixelRatio_(devicePixelRatio),
      results_(jobs_.size()),
      done_(jobs_.size(), false)
{
    for (auto& fetcher : fetchers_)
        threads_.emplace_back([this, f = fetcher.get()] { work(*f); });
}

PicturePrefetch::~PicturePrefetch()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    for (std::thread& t : threads_)
        t.join();
}

QImage PicturePrefetch::take(int index)
{
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return done_.at(size_t(index)); });
    return std::move(results_[size_t(index)]);
}

void PicturePrefetch::work(Fetcher& fetcher)
{
    for (;;) {
        size_t index;
        {
            const std::lock_guard lock(mutex_);
            if (stopping_ || next_ >= jobs_.size())
                return;
            index = next_++;
        }
        const PictureJob& job = jobs_[index];
        QImage picture;
        {
            ScopedTempFile file(job.file);
            if (fetcher.downloadToFile(job.url, file.path()))
                picture = LoadPicture(file.path(), shownSize_, devicePixelRatio_);
        }
        const std::lock_guard lock(mutex_);
        results_[index] = std::move(picture);
        done_[index] = true;
        finished_.notify_all();
    }
}

}  // namespace vs
