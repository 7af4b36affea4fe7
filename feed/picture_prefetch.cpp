/*
 * Worker threads, one per fetcher, claim job indexes from a shared counter, download each address
 * to its file and put the decoded image in that index's slot. One mutex guards the counter, the
 * stop flag, the slots and their done marks. Jobs may finish out of order, but take sleeps until
 * its own slot is marked done.
 */
#include "feed/picture_prefetch.h"

#include "feed/picture_loader.h"
#include "feed/temp_registry.h"
#include "platform/fetcher.h"

namespace vs {

PicturePrefetch::PicturePrefetch(std::function<QString(size_t)> addressOf, std::vector<QString> files,
                                 std::vector<std::unique_ptr<Fetcher>> fetchers, QSize shownSize,
                                 qreal devicePixelRatio, std::function<void()> jobDone)
    : addressOf_(std::move(addressOf)),
      files_(std::move(files)),
      fetchers_(std::move(fetchers)),
      shownSize_(shownSize),
      devicePixelRatio_(devicePixelRatio),
      jobDone_(std::move(jobDone)),
      results_(files_.size()),
      done_(files_.size(), false)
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
    // The workers use this object's members, so they must end before those are destroyed.
    for (std::thread& t : threads_)
        t.join();
}

bool PicturePrefetch::ready(size_t index)
{
    const std::lock_guard lock(mutex_);
    return done_.at(index);
}

QImage PicturePrefetch::take(size_t index)
{
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return done_.at(index); });
    // The picture is moved out, so take an index only once.
    return std::move(results_[index]);
}

void PicturePrefetch::work(Fetcher& fetcher)
{
    for (;;) {
        size_t index;
        {
            const std::lock_guard lock(mutex_);
            if (stopping_ || next_ >= files_.size())
                return;
            index = next_++;
        }
        QImage picture;
        {
            // This scope closes before the job is marked done, so the file is gone by the time
            // take returns.
            ScopedTempFile file(files_[index]);
            if (fetcher.downloadToFile(addressOf_(index), file.path()))
                picture = LoadPicture(file.path(), shownSize_, devicePixelRatio_);
        }
        {
            const std::lock_guard lock(mutex_);
            results_[index] = std::move(picture);
            done_[index] = true;
            finished_.notify_all();
        }
        // Called with the mutex released, so the callback may itself call ready.
        if (jobDone_)
            jobDone_();
    }
}

}  // namespace vs
