#pragma once

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace vs {

// Runs blocking work (downloads, reads of what a server sent, the cache's
// file work) on worker threads of its own and carries each result back to
// the thread that owns this object, as a queued call, so that thread never
// waits and never nests an event loop.
//
// A job is a function that takes its inputs by value and returns a value;
// the owner's thread gets that value in the job's Done. Jobs a runner holds
// run in the order given; with one worker, one after another.
class JobRunner : public QObject {
public:
    using Work = std::function<void()>;  // runs on a worker thread
    using Done = std::function<void()>;  // runs on the owner's thread
    // Hands a part of the result to the owner's thread while the work goes
    // on: parts run there in the order reported, all before the job's Done,
    // and none once the job is cancelled.
    using Report = std::function<void(Done part)>;
    using ReportingWork = std::function<void(const Report&)>;

    // How long the destructor waits for cut-short workers before it leaves
    // them behind.
    static constexpr int kWorkerGraceMs = 1000;

    // Jobs of one kind that are cut short together, however many kinds
    // share the workers: a group is cancelled without touching the others.
    class Group {
    public:
        Group() = default;

    private:
        friend class JobRunner;
        struct State;
        explicit Group(std::shared_ptr<State> state) : state_(std::move(state)) {}
        std::shared_ptr<State> state_;
    };

    explicit JobRunner(int workers = 1, QObject* parent = nullptr);
    // Cancels every job and waits for the workers, at most kWorkerGraceMs: a
    // transfer is cut short at once, but a decode may not be. A worker still
    // busy then is abandoned, not joined: it finishes its job alone, reports
    // nothing and ends (see AbandonedWorkerCount).
    ~JobRunner() override;
    JobRunner(const JobRunner&) = delete;
    JobRunner& operator=(const JobRunner&) = delete;

    // `work` returns the job's result, which `done` takes on the owner's thread.
    template <typename Result>
    void run(std::function<Result()> work, std::function<void(Result&&)> done, const Group& group = {})
    {
        auto result = std::make_shared<std::optional<Result>>();
        submit(
            [result, work = std::move(work)] { result->emplace(work()); },
            [result, done = std::move(done)] {
                if (*result)
                    done(std::move(**result));
            },
            group);
    }
    void submit(Work work, Done done, const Group& group = {});
    void submitReporting(ReportingWork work, Done done, const Group& group = {});
    Group newGroup();
    // The group's waiting jobs are dropped and its running ones told to stop
    // (CancelRequested turns true on their thread); no Done of a job of it
    // submitted before the call runs after it.
    void cancel(const Group& group);
    // The same for every job.
    void cancelAll();
    int workerCount() const { return int(threads_.size()); }

    // Workers left behind by a destructor and still running. While any is,
    // the program must end without destroying what they may still use (a
    // shared fetcher, Qt's image plugins): quick_exit, not a return from main.
    static int AbandonedWorkerCount();

private:
    struct Shared;  // all a worker touches, so an abandoned one outlives this object safely

    static void serve(std::shared_ptr<Shared> shared);
    static void post(Shared& shared, quint64 generation, std::shared_ptr<Group::State> group, quint64 groupGeneration,
                     Done done);
    void enqueue(Work work, ReportingWork reporting, Done done, const Group& group);

    std::shared_ptr<Shared> shared_;
    std::vector<std::thread> threads_;
    quint64 generation_ = 0;  // owner's thread only
};

// True once CancelEveryJob ran, or the job on this thread was cancelled:
// long work (a transfer, a decode, a parse) asks it now and then and stops.
bool CancelRequested() noexcept;
// Makes every running and later job's CancelRequested true, for an end that
// must not wait out a slow transfer. Async-signal-safe.
void CancelEveryJob() noexcept;

// While one lives, CancelRequested on this thread also follows *flag, so one
// job can be cut short without touching the others.
class CancelFlagScope {
public:
    explicit CancelFlagScope(const std::atomic<bool>* flag);
    ~CancelFlagScope();
    CancelFlagScope(const CancelFlagScope&) = delete;
    CancelFlagScope& operator=(const CancelFlagScope&) = delete;

private:
    const std::atomic<bool>* previous_;
};

}  // namespace vs
