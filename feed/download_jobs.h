#pragma once

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vs {

class Fetcher;

// Where downloads run: `make` builds one fetcher for each of `count` worker
// threads. Without `make`, one worker uses the fetcher the caller shares.
struct DownloadWorkers {
    std::function<std::unique_ptr<Fetcher>()> make;
    int count = 0;
};

// Runs blocking downloads on worker threads and reports each one back on the
// thread that owns this object, as a queued call, so the window never waits
// for the network and no event loop is ever nested.
class DownloadJobs : public QObject {
public:
    using Work = std::function<void(Fetcher&)>;  // runs on a worker thread
    using Done = std::function<void()>;          // runs on the owner's thread

    DownloadJobs(Fetcher& shared, const DownloadWorkers& workers, QObject* parent = nullptr);
    // Cancels every job and joins the workers; a running transfer is cut short.
    ~DownloadJobs() override;
    DownloadJobs(const DownloadJobs&) = delete;
    DownloadJobs& operator=(const DownloadJobs&) = delete;

    void submit(Work work, Done done);
    // Waiting jobs are dropped and running transfers cut short; no Done of a
    // job submitted before the call runs after it.
    void cancelAll();
    int workerCount() const { return int(threads_.size()); }

private:
    struct Job {
        Work work;
        Done done;
        quint64 generation;
        std::shared_ptr<std::atomic<bool>> cancelled;
    };

    void run(Fetcher& fetcher);

    std::vector<std::unique_ptr<Fetcher>> owned_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    std::vector<std::shared_ptr<std::atomic<bool>>> running_;
    bool stopping_ = false;
    quint64 generation_ = 0;  // owner's thread only
};

}  // namespace vs
