#pragma once

#include "event_wait.h"
#include "feed_fixtures.h"
#include "test_http_server.h"
#include "test_platform.h"

#include "feed/fetch/download.h"
#include "feed/fetch/temp_registry.h"
#include "feed/read/news_record.h"
#include "feed/read/text_scan.h"
#include "feed/refresh_feed.h"
#include "feed/saver_state.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace vs::test {

inline bool SameColour(const QColor& a, const QColor& b)
{
    return qAbs(a.red() - b.red()) < 16 && qAbs(a.green() - b.green()) < 16 && qAbs(a.blue() - b.blue()) < 16;
}

// The refresh cycle against the loopback server with the real downloads.
// Every case runs with each picture fetched in its turn (0 workers) and with
// pictures fetched ahead on that many workers: the stores must come out the
// same.
class RefreshFixture : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp_.isValid());
        ASSERT_TRUE(server_.start());
        startOver();
    }

    // A fresh saver on the same server: new stores, and the cycle made anew
    // at the next refresh.
    void startOver()
    {
        state_ = SaverState{};
        state_.TempDir = temp_.path() + '/';
        state_.settings.FeedUrl = server_.url("/feed.xml");
        cycle_.reset();
    }

    // Whatever path a cycle took, it leaves no file behind.
    void TearDown() override
    {
        EXPECT_EQ(FilesIn(temp_.path()), QStringList());
        EXPECT_EQ(TrackedTempFileCount(), 0);
    }

    // A JPEG of one colour, with an ETag and a Cache-Control where given.
    static Route Picture(const QColor& colour, const QByteArray& etag = {}, const QByteArray& cacheControl = {})
    {
        Route r = Route::ok(JpegBytes(colour), "image/jpeg");
        r.etag = etag;
        if (!cacheControl.isEmpty())
            r.headers.push_back({"Cache-Control", cacheControl});
        return r;
    }

    QByteArray pic(const char* path) const { return server_.url(path).toLatin1(); }

    // The cycle is made at the first refresh, with the limits set by then.
    void refresh()
    {
        if (!cycle_) {
            cycle_ = std::make_unique<RefreshFeed>(state_, view_, clock_, random_,
                                                   feedFetcher_ ? *feedFetcher_ : fetcher_);
            cycle_->setLimits(limits_);
            if (GetParam() > 0)
                cycle_->setWorkers({[] { return std::make_unique<CurlFetcher>(); }, GetParam()});
        }
        cycle_->start();
        ASSERT_TRUE(RunEventsUntil([&] { return !cycle_->isRunning(); })) << "the cycle never ended";
    }

    QStringList storedTitles() const
    {
        QStringList titles;
        NewsRecord record;
        for (const QString& packed : state_.news.Items) {
            UnpackRecord(record, packed);
            titles << TrimSpaces(record.Title());
        }
        return titles;
    }

    // The colour at the middle of the picture filed under the title; invalid for none.
    QColor pictureColour(const QString& title) const
    {
        const QImage p = state_.news.Pictures.get(title);
        return p.isNull() ? QColor() : p.pixelColor(p.width() / 2, p.height() / 2);
    }

    bool shows(const QString& title, const QColor& colour) const
    {
        return state_.news.Pictures.contains(title) && SameColour(pictureColour(title), colour);
    }

    QTemporaryDir temp_;
    TestHttpServer server_;
    SaverState state_;
    RecordingView view_;
    FakeClock clock_;
    ScriptedRandom random_{{0.11, 0.52, 0.93, 0.37, 0.74}};
    CurlFetcher fetcher_;
    Fetcher* feedFetcher_ = nullptr;  // instead of fetcher_ for the feed, when set
    RefreshLimits limits_;            // set before the first refresh
    std::unique_ptr<RefreshFeed> cycle_;
};

}  // namespace vs::test
