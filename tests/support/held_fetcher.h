#pragma once

#include "platform/fetcher.h"

#include <QString>

#include <condition_variable>
#include <mutex>
#include <utility>

namespace vs::test {

// Holds the downloads of one address (of every address when none is named)
// at a gate until the test opens it; the others go through at once.
class HeldFetcher final : public Fetcher {
public:
    explicit HeldFetcher(Fetcher& inner, QString address = {}) : inner_(inner), address_(std::move(address)) {}

    bool downloadToFile(const QString& address, const QString& file) override
    {
        wait(address);
        return inner_.downloadToFile(address, file);
    }
    FetchResult fetch(const QString& address, const QString& file, const FetchValidators& send) override
    {
        wait(address);
        return inner_.fetch(address, file, send);
    }

    // How many downloads came to the gate.
    int waiting() const
    {
        const std::lock_guard lock(mutex_);
        return waiting_;
    }
    void open()
    {
        {
            const std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }

private:
    void wait(const QString& address)
    {
        if (!address_.isEmpty() && address != address_)
            return;
        std::unique_lock lock(mutex_);
        ++waiting_;
        opened_.wait(lock, [this] { return open_; });
    }

    Fetcher& inner_;
    const QString address_;
    mutable std::mutex mutex_;
    std::condition_variable opened_;
    int waiting_ = 0;
    bool open_ = false;
};

}  // namespace vs::test
