#pragma once

#include <QObject>

#include <functional>
#include <memory>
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
    // Hands a part of the result to the owner's thread while the work goes
    // on: parts run there in the order reported, all before the job's Done,
    // and none once the job is cancelled.
    using Report = std::function<void(Done part)>;
    using ReportingWork = std::function<void(Fetcher&, const Report&)>;

    // How long the destructor waits for cut-short workers before it leaves
    // them behind.
    static constexpr int kWorkerGraceMs = 1000;

    DownloadJobs(Fetcher& shared, const DownloadWorkers& workers, QObject* parent = nullptr);
    // Cancels every job and waits for the workers, at most kWorkerGraceMs: a
    // transfer is cut short at once, but a decode may not be. A worker still
    // busy then is abandoned, not joined: it finishes its job alone, reports
    // nothing and ends; it holds its own fetcher, and the shared one only for
    // as long as the process runs (see AbandonedWorkerCount).
    ~DownloadJobs() override;
    DownloadJobs(const DownloadJobs&) = delete;
    DownloadJobs& operator=(const DownloadJobs&) = delete;

    void submit(Work work, Done done);
    void submitReporting(ReportingWork work, Done done);
    // Waiting jobs are dropped and running transfers cut short; no Done of a
    // job submitted before the call runs after it.
    void cancelAll();
    int workerCount() const { return int(threads_.size()); }

    // Workers left behind by a destructor and still running. While any is,
    // the program must end without destroying what they may still use (the
    // shared fetcher, Qt's image plugins): quick_exit, not a return from main.
    static int AbandonedWorkerCount();

private:
    struct Shared;  // all a worker touches, so an abandoned one outlives this object safely

    static void run(std::shared_ptr<Shared> shared, Fetcher& fetcher);
    static void post(Shared& shared, quint64 generation, Done done);

    std::shared_ptr<Shared> shared_;
    std::vector<std::thread> threads_;
    quint64 generation_ = 0;  // owner's thread only
};

}  // namespace vs
