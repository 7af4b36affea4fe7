#pragma once

// What the refresh benchmarks share: a view that draws nothing, and real
// downloads that count what the saver received.

#include "feed/fetch/download.h"
#include "feed/refresh_view.h"

#include <QFileInfo>
#include <QImage>

#include <atomic>

namespace bench {

class CountingFetcher final : public vs::Fetcher {
public:
    explicit CountingFetcher(const vs::DownloadLimits& limits = vs::DownloadLimits::forFeed()) : curl_(limits) {}
    bool downloadToFile(const QString& address, const QString& file) override
    {
        return fetch(address, file, {}).outcome == vs::FetchOutcome::Stored;
    }
    vs::FetchResult fetch(const QString& address, const QString& file, const vs::FetchValidators& send) override
    {
        const vs::FetchResult r = curl_.fetch(address, file, send);
        requests++;
        if (r.outcome == vs::FetchOutcome::Stored)
            bytes += QFileInfo(file).size();
        if (r.outcome == vs::FetchOutcome::NotModified)
            notModified++;
        return r;
    }
    // Of every instance: the picture workers each have their own.
    static inline std::atomic<qint64> bytes{0};
    static inline std::atomic<int> requests{0};
    static inline std::atomic<int> notModified{0};

private:
    vs::CurlFetcher curl_;
};

class NoView final : public vs::RefreshView {
public:
    void showLoadingPanel() override {}
    void hideLoadingPanel() override {}
    double trackWidth() const override { return 420; }
    void setFillWidth(float) override {}
    void setFeedLabel(const QString&) override {}
    QImage offlinePicture() const override { return {}; }
};

}  // namespace bench
