#pragma once

#include <QImage>
#include <QString>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vs {

class Fetcher;

// Fetches and decodes the pictures of a feed on worker threads, one fetcher
// each, in item order, while the refresh cycle walks its items. Each file is
// tracked while it exists and deleted once decoded (or failed). The cycle
// takes the results in item order, so the stores fill exactly as when every
// picture is fetched in its own turn.
class PicturePrefetch {
public:
    // Job i fetches addressOf(i) into files[i]; addressOf runs on the workers,
    // so it must be safe to call from any thread. jobDone, when given, is
    // called on a worker after each job.
    PicturePrefetch(std::function<QString(size_t)> addressOf, std::vector<QString> files,
                    std::vector<std::unique_ptr<Fetcher>> fetchers, QSize shownSize, qreal devicePixelRatio,
                    std::function<void()> jobDone = {});
    // Lets no further job start and waits for the ones in flight.
    ~PicturePrefetch();
    PicturePrefetch(const PicturePrefetch&) = delete;
    PicturePrefetch& operator=(const PicturePrefetch&) = delete;

    bool ready(size_t index);
    // Blocks until job `index` is done: its picture, or a null image when the
    // download failed or the file was no picture.
    QImage take(size_t index);

private:
    void work(Fetcher& fetcher);

    std::function<QString(size_t)> addressOf_;
    std::vector<QString> files_;
    std::vector<std::unique_ptr<Fetcher>> fetchers_;
    QSize shownSize_;
    qreal devicePixelRatio_;
    std::function<void()> jobDone_;
    std::vector<QImage> results_;
    std::vector<bool> done_;
    std::mutex mutex_;
    std::condition_variable finished_;
    size_t next_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace vs
