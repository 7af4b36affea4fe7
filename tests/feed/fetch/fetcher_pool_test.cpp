/*
 * Runs eight threads against a FetcherPool and checks that a leased fetcher is held by one job at
 * a time. SharedUse stands in for a real fetcher and records the highest number of overlapping
 * downloads it saw. Threads lease, download and note which fetcher they got; the figures are read
 * after the threads are joined.
 */
#include "feed/fetch/fetcher_pool.h"
#include "platform/fetcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace vs {
namespace {

// Counts how many jobs hold it at once.
class SharedUse final : public Fetcher {
public:
    bool downloadToFile(const QString&, const QString&) override
    {
        const int now = ++holders;
        most = std::max(most.load(), now);
        // Stretches the download so that two jobs holding the same fetcher would overlap and be
        // counted.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        --holders;
        return true;
    }
    std::atomic<int> holders{0};
    std::atomic<int> most{0};
};

// A fetcher need not be thread-safe, so however many threads lease at once
// no two hold one fetcher; with no factory, all share the caller's one.
TEST(FetcherPool, NoTwoJobsHoldOneFetcherAtOnce)
{
    // Without a factory the size is 1 whatever the count, so {4, false} gives 1, while {4, true}
    // gives 4.
    const struct {
        int count;
        bool make;
        int size;
    } cases[] = {{0, false, 1}, {4, false, 1}, {4, true, 4}, {1, true, 1}};
    for (const auto& c : cases) {
        SharedUse shared;
        std::vector<SharedUse*> made;
        DownloadWorkers workers{c.make ? DownloadWorkers{[&made] {
                                                               auto f = std::make_unique<SharedUse>();
                                                               // The raw pointer is kept for the checks after
                                                               // ownership has moved on; the pool must stay alive
                                                               // until they are done.
                                                               made.push_back(f.get());
                                                               return std::unique_ptr<Fetcher>(std::move(f));
                                                           },
                                                           c.count}
                                       : DownloadWorkers{{}, c.count}};
        auto pool = std::make_shared<FetcherPool>(shared, workers);
        EXPECT_EQ(pool->size(), c.size) << c.count;
        EXPECT_EQ(workers.workerCount(), c.size) << c.count;
        std::vector<std::thread> threads;
        std::mutex usedMutex;
        std::set<Fetcher*> used;
        for (int t = 0; t < 8; ++t) {
            threads.emplace_back([&] {
                for (int i = 0; i < 50; ++i) {
                    // Declared before the lock, so the lease is given back after the mutex is
                    // released.
                    const FetcherPool::Lease lease = FetcherPool::LeaseFrom(pool);
                    lease.fetcher().downloadToFile({}, {});
                    const std::lock_guard lock(usedMutex);
                    used.insert(&lease.fetcher());
                }
            });
        }
        for (std::thread& t : threads)
            t.join();
        // With a factory the caller's fetcher stays untouched; without one, jobs take turns on it.
        EXPECT_EQ(shared.most.load(), c.make ? 0 : 1) << c.count;
        for (SharedUse* f : made)
            EXPECT_EQ(f->most.load(), 1) << c.count;
        // The 400 leases must reach as many different fetchers as the pool has, so none stays
        // idle.
        EXPECT_EQ(int(used.size()), c.size) << c.count;
    }
}

}  // namespace
}  // namespace vs
