/*
 * Lends each fetcher to one holder at a time: a lease takes one off the free list, waiting while
 * that is empty, and its destructor puts it back.
 */
#include "feed/fetch/fetcher_pool.h"

#include "platform/fetcher.h"

namespace vs {

FetcherPool::FetcherPool(Fetcher& shared, const DownloadWorkers& workers)
{
    if (workers.make && workers.count > 0) {
        for (int i = 0; i < workers.count; ++i)
            owned_.push_back(workers.make());
        for (auto& fetcher : owned_)
            all_.push_back(fetcher.get());
    } else {
        // With one fetcher to lend, leases take turns.
        all_.push_back(&shared);
    }
    free_ = all_;
}

FetcherPool::Lease FetcherPool::LeaseFrom(const std::shared_ptr<FetcherPool>& pool)
{
    std::unique_lock lock(pool->mutex_);
    pool->returned_.wait(lock, [&pool] { return !pool->free_.empty(); });
    Fetcher* fetcher = pool->free_.back();
    pool->free_.pop_back();
    return Lease(pool, fetcher);
}

FetcherPool::Lease::~Lease()
{
    if (!pool_)
        return;
    {
        const std::lock_guard lock(pool_->mutex_);
        pool_->free_.push_back(fetcher_);
    }
    // Notified after unlocking, so the woken waiter need not block on the mutex.
    pool_->returned_.notify_one();
}

}  // namespace vs
