#pragma once

#include <QImage>
#include <QString>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vs {

class Fetcher;

// One item's picture: where it comes from and the temporary file it passes through.
struct PictureJob {
    QString url;
    QString file;
};

// Fetches and decodes the pictures of a feed on worker threads, one fetcher
// each, in item order, while the refresh cycle walks its items. Each file is
// tracked while it exists and deleted once decoded (or failed). The cycle
// takes the results in item order, so the stores fill exactly as when every
// picture is fetched in its own turn.
class PicturePrefetch {
public:
    PicturePrefetch(std::vector<PictureJob> jobs, std::vector<std::unique_ptr<Fetcher>> fetchers,
                    QSize shownSize, qreal devicePixelRatio);
    // Lets no further job start and waits for the ones in flight.
    ~PicturePrefetch();
    PicturePrefetch(const PicturePrefetch&) = delete;
    PicturePrefetch& operator=(const PicturePrefetch&) = delete;

    // Blocks until job `index` is done: its picture, or a null image when the
    // download failed or the file was no picture.
    QImage take(int index);

private:
    void work(Fetcher& fetcher);

    std::vector<PictureJob> jobs_;
    std::vector<std::unique_ptr<Fetcher>> fetchers_;
    QSize shownSize_;
    qreal devicePixelRatio_;
    std::vector<QImage> results_;
    std::vector<bool> done_;
    std::mutex mutex_;
    std::condition_variable finished_;
    size_t next_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace vs
