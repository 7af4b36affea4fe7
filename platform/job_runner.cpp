/*
 * Runs jobs on a fixed set of worker threads and hands each Done back to the owner's thread
 * through its event loop. A job goes from the queue to the running list, then its Done is posted
 * as a queued call. Cancelling works on three levels: queued jobs are erased, running ones have a
 * flag raised that they must poll, and calls already posted are dropped by comparing generations.
 * The mutex guards the shared state, while the generations belong to the owner's thread alone.
 */
#include "platform/job_runner.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace vs {

namespace {

// Raised by a destructor that gave up waiting, lowered by each late worker as it returns.
std::atomic<int> g_abandoned{0};

// Nothing clears it, so once set it cancels the jobs of every runner until the process ends.
std::atomic<bool> g_cancelEvery{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

// Null on a thread outside any CancelFlagScope, where only the process-wide flag counts.
thread_local const std::atomic<bool>* t_cancel = nullptr;

}  // namespace

bool CancelRequested() noexcept
{
    // Relaxed order is enough: the flags say only stop, and no other data is read on the strength
    // of them.
    return g_cancelEvery.load(std::memory_order_relaxed) || (t_cancel && t_cancel->load(std::memory_order_relaxed));
}

void CancelEveryJob() noexcept { g_cancelEvery.store(true); }

// The earlier flag is kept and put back, so scopes can nest.
CancelFlagScope::CancelFlagScope(const std::atomic<bool>* flag) : previous_(t_cancel) { t_cancel = flag; }
CancelFlagScope::~CancelFlagScope() { t_cancel = previous_; }

// Owner's thread only, as the runner's own generation.
struct JobRunner::Group::State {
    quint64 generation = 0;
};

// Each worker holds its own reference, so a detached one can still lock the mutex after the runner
// is gone.
struct JobRunner::Shared {
    struct Job {
        Work work;
        ReportingWork reporting;  // instead of work
        Done done;
        // Both generations are copies taken at submission. A job submitted at 3 and cancelled,
        // which makes the current one 4, no longer matches and its Done is skipped.
        quint64 generation;
        std::shared_ptr<Group::State> group;
        quint64 groupGeneration;
        std::shared_ptr<std::atomic<bool>> cancelled;
    };

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<Job> queue;
    // The group and the cancel flag of each job that runs.
    std::vector<std::pair<std::shared_ptr<Group::State>, std::shared_ptr<std::atomic<bool>>>> running;
    JobRunner* owner = nullptr;  // null once the owner is gone: nothing is reported
    bool stopping = false;
    bool abandoned = false;
    int live = 0;  // workers not yet returned
};

JobRunner::JobRunner(int workers, QObject* parent) : QObject(parent), shared_(std::make_shared<Shared>())
{
    shared_->owner = this;
    // At least one worker, or queued jobs would never run.
    const int count = std::max(1, workers);
    // Set in full before the first thread starts, so the count cannot reach 0 while workers are
    // still being made.
    shared_->live = count;
    for (int i = 0; i < count; ++i)
        threads_.emplace_back(serve, shared_);
}

JobRunner::~JobRunner()
{
    // Must come before the lock below, since cancelAll takes the same non-recursive mutex.
    cancelAll();
    std::unique_lock lock(shared_->mutex);
    shared_->stopping = true;
    shared_->owner = nullptr;
    shared_->wake.notify_all();
    // The wait releases the mutex, which workers need to finish their job and count themselves
    // out.
    const bool allDone = shared_->idle.wait_for(lock, std::chrono::milliseconds(kWorkerGraceMs),
                                                [this] { return shared_->live == 0; });
    if (!allDone) {
        shared_->abandoned = true;
        // With four workers and one stuck, live is 1 here; the abandoned flag, set under the same
        // lock, tells that worker to take its 1 back later.
        g_abandoned += shared_->live;
    }
    lock.unlock();
    // Joined when all have returned, so nothing of theirs runs past this.
    for (std::thread& t : threads_)
        allDone ? t.join() : t.detach();
}

JobRunner::Group JobRunner::newGroup() { return Group(std::make_shared<Group::State>()); }

void JobRunner::enqueue(Work work, ReportingWork reporting, Done done, const Group& group)
{
    // A default group gets a state of its own, so the posted call can read its generation without
    // a null check.
    std::shared_ptr<Group::State> state = group.state_ ? group.state_ : std::make_shared<Group::State>();
    const quint64 groupGeneration = state->generation;
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->queue.push_back({std::move(work), std::move(reporting), std::move(done), generation_, std::move(state),
                                  groupGeneration, std::make_shared<std::atomic<bool>>(false)});
    }
    shared_->wake.notify_one();
}

void JobRunner::submit(Work work, Done done, const Group& group)
{
    enqueue(std::move(work), {}, std::move(done), group);
}

void JobRunner::submitReporting(ReportingWork work, Done done, const Group& group)
{
    enqueue({}, std::move(work), std::move(done), group);
}

void JobRunner::cancel(const Group& group)
{
    if (!group.state_)
        return;
    // Raised first for the sake of calls already in the event loop, which erasing the queue cannot
    // reach.
    ++group.state_->generation;
    const std::lock_guard lock(shared_->mutex);
    // The Done of an erased job is never called.
    std::erase_if(shared_->queue, [&group](const Shared::Job& job) { return job.group == group.state_; });
    for (const auto& [state, flag] : shared_->running) {
        if (state == group.state_)
            flag->store(true);
    }
}

void JobRunner::cancelAll()
{
    ++generation_;
    const std::lock_guard lock(shared_->mutex);
    shared_->queue.clear();
    for (const auto& running : shared_->running)
        running.second->store(true);
}

// Called under the lock, so the owner cannot go between the check and the
// post; a call still queued when it goes is dropped with it.
void JobRunner::post(Shared& shared, quint64 generation, std::shared_ptr<Group::State> group, quint64 groupGeneration,
                     Done done)
{
    if (JobRunner* owner = shared.owner) {
        QMetaObject::invokeMethod(
            owner,
            [owner, generation, group = std::move(group), groupGeneration, done = std::move(done)] {
                // Compared when the call runs, not when it is posted, so a cancel in between still
                // counts. This is the owner's thread, hence no lock.
                if (generation == owner->generation_ && groupGeneration == group->generation && done)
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
            // Stopping wins over a filled queue: jobs left in it are not started.
            if (shared->stopping)
                break;
            job = std::move(shared->queue.front());
            shared->queue.pop_front();
            // Entered under the same lock that took it off the queue, so a cancel finds the job in
            // one place or the other.
            shared->running.emplace_back(job.group, job.cancelled);
        }
        {
            const CancelFlagScope cancel(job.cancelled.get());
            if (job.reporting) {
                Shared& s = *shared;
                // Holds references to this loop's job, so the work must not keep the report or
                // call it after returning.
                const Report report = [&s, &job](Done part) {
                    const std::lock_guard lock(s.mutex);
                    post(s, job.generation, job.group, job.groupGeneration, std::move(part));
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
        // The flag identifies the job, as several jobs of one group may be running.
        std::erase_if(shared->running, [&job](const auto& running) { return running.second == job.cancelled; });
        // Posted after the parts reported during the work, so the final Done runs after them.
        post(*shared, job.generation, job.group, job.groupGeneration, std::move(job.done));
    }
    const std::lock_guard lock(shared->mutex);
    if (shared->abandoned)
        --g_abandoned;
    if (--shared->live == 0)
        shared->idle.notify_all();
}

}  // namespace vs
