#include "platform/job_runner.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace vs {

namespace {

std::atomic<int> g_abandoned{0};

std::atomic<bool> g_cancelEvery{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

thread_local const std::atomic<bool>* t_cancel = nullptr;

}  // namespace

bool CancelRequested() noexcept
{
    return g_cancelEvery.load(std::memory_order_relaxed) || (t_cancel && t_cancel->load(std::memory_order_relaxed));
}

void CancelEveryJob() noexcept { g_cancelEvery.store(true); }

CancelFlagScope::CancelFlagScope(const std::atomic<bool>* flag) : previous_(t_cancel) { t_cancel = flag; }
CancelFlagScope::~CancelFlagScope() { t_cancel = previous_; }

struct JobRunner::Shared {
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
    JobRunner* owner = nullptr;  // null once the owner is gone: nothing is reported
    bool stopping = false;
    bool abandoned = false;
    int live = 0;  // workers not yet returned
};

JobRunner::JobRunner(int workers, QObject* parent) : QObject(parent), shared_(std::make_shared<Shared>())
{
    shared_->owner = this;
    const int count = std::max(1, workers);
    shared_->live = count;
    for (int i = 0; i < count; ++i)
        threads_.emplace_back(serve, shared_);
}

JobRunner::~JobRunner()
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

void JobRunner::submit(Work work, Done done)
{
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->queue.push_back({std::move(work), {}, std::move(done), generation_,
                                  std::make_shared<std::atomic<bool>>(false)});
    }
    shared_->wake.notify_one();
}

void JobRunner::submitReporting(ReportingWork work, Done done)
{
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->queue.push_back({{}, std::move(work), std::move(done), generation_,
                                  std::make_shared<std::atomic<bool>>(false)});
    }
    shared_->wake.notify_one();
}

void JobRunner::cancelAll()
{
    ++generation_;
    const std::lock_guard lock(shared_->mutex);
    shared_->queue.clear();
    for (const auto& flag : shared_->running)
        flag->store(true);
}

// Called under the lock, so the owner cannot go between the check and the
// post; a call still queued when it goes is dropped with it.
void JobRunner::post(Shared& shared, quint64 generation, Done done)
{
    if (JobRunner* owner = shared.owner) {
        QMetaObject::invokeMethod(
            owner,
            [owner, generation, done = std::move(done)] {
                if (generation == owner->generation_ && done)
                    done();
            },
            Qt::QueuedConnection);
    }
}

int JobRunner::AbandonedWorkerCount() { return g_abandoned.load(); }

void JobRunner::serve(std::shared_ptr<Shared> shared)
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
                job.reporting(report);
            } else {
                job.work();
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
