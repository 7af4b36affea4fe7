/*
 * Runs submitted jobs on worker threads that share one queue, and queues each job's done call back
 * to the owner's thread. The mutex guards the queue, the running jobs' flags and the stop mark.
 * Cancelling works twice over: a flag cuts the transfer short, and a generation number silences
 * the done call.
 */
#include "feed/download_jobs.h"

#include "feed/download.h"
#include "platform/fetcher.h"

#include <algorithm>

namespace vs {

DownloadJobs::DownloadJobs(Fetcher& shared, const DownloadWorkers& workers, QObject* parent)
    : QObject(parent)
{
    if (workers.make && workers.count > 0) {
        for (int i = 0; i < workers.count; ++i)
            owned_.push_back(workers.make());
        for (auto& fetcher : owned_)
            threads_.emplace_back([this, f = fetcher.get()] { run(*f); });
    } else {
        // A shared fetcher need not be thread-safe: one worker uses it.
        threads_.emplace_back([this, &shared] { run(shared); });
    }
}

DownloadJobs::~DownloadJobs()
{
    cancelAll();
    {
        const std::lock_guard lock(mutex_);
        // Set under the mutex, so that a worker between its test and its sleep cannot miss the
        // wake-up.
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_)
        t.join();
}

void DownloadJobs::submit(Work work, Done done)
{
    {
        const std::lock_guard lock(mutex_);
        queue_.push_back({std::move(work), std::move(done), generation_,
                          std::make_shared<std::atomic<bool>>(false)});
    }
    wake_.notify_one();
}

void DownloadJobs::cancelAll()
{
    ++generation_;
    const std::lock_guard lock(mutex_);
    queue_.clear();
    for (const auto& flag : running_)
        flag->store(true);
}

void DownloadJobs::run(Fetcher& fetcher)
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_)
                return;
            job = std::move(queue_.front());
            queue_.pop_front();
            // Taken from the queue and listed as running under one lock, so cancelAll finds the
            // job in one or the other.
            running_.push_back(job.cancelled);
        }
        {
            const CancelFlagScope cancel(job.cancelled.get());
            job.work(fetcher);
        }
        {
            const std::lock_guard lock(mutex_);
            running_.erase(std::find(running_.begin(), running_.end(), job.cancelled));
        }
        // Dropped with this object if it is gone before the call is delivered.
        QMetaObject::invokeMethod(
            this,
            [this, generation = job.generation, done = std::move(job.done)] {
                // A job submitted at generation 0 finds 1 here after a cancelAll, and its done is
                // skipped. This runs on the owner's thread, so generation_ needs no lock.
                if (generation == generation_ && done)
                    done();
            },
            Qt::QueuedConnection);
    }
}

}  // namespace vs
