#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace vs {

class Fetcher;

// Where downloads run: `make` builds one fetcher for each of `count`
// workers. Without `make`, one worker uses the fetcher the caller shares.
struct DownloadWorkers {
    std::function<std::unique_ptr<Fetcher>()> make;
    int count = 0;
    int workerCount() const { return make && count > 0 ? count : 1; }
};

// The fetchers of a set of download workers, lent out one job at a time,
// so each worker's connections serve job after job. A fetcher need not be
// thread-safe: no two jobs hold one at once. Any thread may lease.
class FetcherPool {
public:
    FetcherPool(Fetcher& shared, const DownloadWorkers& workers);
    FetcherPool(const FetcherPool&) = delete;
    FetcherPool& operator=(const FetcherPool&) = delete;

    class Lease {
    public:
        Lease(Lease&& other) noexcept : pool_(other.pool_), fetcher_(other.fetcher_) { other.pool_ = nullptr; }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease();
        Fetcher& fetcher() const { return *fetcher_; }

    private:
        friend class FetcherPool;
        Lease(std::shared_ptr<FetcherPool> pool, Fetcher* fetcher) : pool_(std::move(pool)), fetcher_(fetcher) {}
        std::shared_ptr<FetcherPool> pool_;
        Fetcher* fetcher_;
    };

    // A free fetcher, waited for when every one is lent (never, while no
    // more jobs than fetchers run at once). The lease keeps the pool alive,
    // so a job left behind at the end still has its fetcher.
    static Lease LeaseFrom(const std::shared_ptr<FetcherPool>& pool);
    int size() const { return int(all_.size()); }

private:
    std::vector<std::unique_ptr<Fetcher>> owned_;
    std::vector<Fetcher*> all_;
    std::vector<Fetcher*> free_;
    std::mutex mutex_;
    std::condition_variable returned_;
};

}  // namespace vs
