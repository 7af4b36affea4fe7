#include "feed/fetch/download_jobs.h"

#include "feed/fetch/download.h"
#include "platform/fetcher.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace vs {

namespace {

std::atomic<int> g_abandoned{0};

}  // namespace

struct DownloadJobs::Shared {
    struct Job {
        Work work;
        ReportingWork reporting;  // instead of work
        Done done;
        quint64 generation;
        std::shared_ptr<std::atomic<bool>> cancelled;
    };

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<Job> queue;
    std::vector<std::shared_ptr<std::atomic<bool>>> running;
    std::vector<std::unique_ptr<Fetcher>> owned;
    DownloadJobs* owner = nullptr;  // null once the owner is gone: nothing is reported
    bool stopping = false;
    bool abandoned = false;
    int live = 0;  // workers not yet returned
};

DownloadJobs::DownloadJobs(Fetcher& shared, const DownloadWorkers& workers, QObject* parent)
    : QObject(parent), shared_(std::make_shared<Shared>())
{
    shared_->owner = this;
    std::vector<Fetcher*> fetchers;
    if (workers.make && workers.count > 0) {
        for (int i = 0; i < workers.count; ++i)
            shared_->owned.push_back(workers.make());
        for (auto& fetcher : shared_->owned)
            fetchers.push_back(fetcher.get());
    } else {
        // A shared fetcher need not be thread-safe: one worker uses it.
        fetchers.push_back(&shared);
    }
    shared_->live = int(fetchers.size());
    for (Fetcher* f : fetchers)
        threads_.emplace_back(run, shared_, std::ref(*f));
}

DownloadJobs::~DownloadJobs()
{
    cancelAll();
    std::unique_lock lock(shared_->mutex);
    shared_->stopping = true;
    shared_->owner = nullptr;
    shared_->wake.notify_all();
    const bool allDone = shared_->idle.wait_for(lock, std::chrono::milliseconds(kWorkerGraceMs),
                                                [this] { return shared_->live == 0; });
    if (!allDone) {
        shared_->abandoned = true;
        g_abandoned += shared_->live;
    }
    lock.unlock();
    // Joined when all have returned, so nothing of theirs runs past this.
    for (std::thread& t : threads_)
        allDone ? t.join() : t.detach();
}

void DownloadJobs::submit(Work work, Done done)
{
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->queue.push_back({std::move(work), {}, std::move(done), generation_,
                                  std::make_shared<std::atomic<bool>>(false)});
    }
    shared_->wake.notify_one();
}

void DownloadJobs::submitReporting(ReportingWork work, Done done)
{
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->queue.push_back({{}, std::move(work), std::move(done), generation_,
                                  std::make_shared<std::atomic<bool>>(false)});
    }
    shared_->wake.notify_one();
}

void DownloadJobs::cancelAll()
{
    ++generation_;
    const std::lock_guard lock(shared_->mutex);
    shared_->queue.clear();
    for (const auto& flag : shared_->running)
        flag->store(true);
}

// Called under the lock, so the owner cannot go between the check and the
// post; a call still queued when it goes is dropped with it.
void DownloadJobs::post(Shared& shared, quint64 generation, Done done)
{
    if (DownloadJobs* owner = shared.owner) {
        QMetaObject::invokeMethod(
            owner,
            [owner, generation, done = std::move(done)] {
                if (generation == owner->generation_ && done)
                    done();
            },
            Qt::QueuedConnection);
    }
}

int DownloadJobs::AbandonedWorkerCount() { return g_abandoned.load(); }

void DownloadJobs::run(std::shared_ptr<Shared> shared, Fetcher& fetcher)
{
    for (;;) {
        Shared::Job job;
        {
            std::unique_lock lock(shared->mutex);
            shared->wake.wait(lock, [&shared] { return shared->stopping || !shared->queue.empty(); });
            if (shared->stopping)
                break;
            job = std::move(shared->queue.front());
            shared->queue.pop_front();
            shared->running.push_back(job.cancelled);
        }
        {
            const CancelFlagScope cancel(job.cancelled.get());
            if (job.reporting) {
                Shared& s = *shared;
                const Report report = [&s, generation = job.generation](Done part) {
                    const std::lock_guard lock(s.mutex);
                    post(s, generation, std::move(part));
                };
                job.reporting(fetcher, report);
            } else {
                job.work(fetcher);
            }
        }
        // What the work shares with its Done is let go of here, before the
        // Done can run, so the last owner is always the owner's thread.
        job.work = nullptr;
        job.reporting = nullptr;
        const std::lock_guard lock(shared->mutex);
        shared->running.erase(std::find(shared->running.begin(), shared->running.end(), job.cancelled));
        post(*shared, job.generation, std::move(job.done));
    }
    const std::lock_guard lock(shared->mutex);
    if (shared->abandoned)
        --g_abandoned;
    if (--shared->live == 0)
        shared->idle.notify_all();
}

}  // namespace vs
