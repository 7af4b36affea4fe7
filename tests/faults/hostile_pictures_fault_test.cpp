// Pictures built to cost what no news picture needs, through the whole
// refresh, on every worker at once.
#include "fault_fixture.h"
#include "hostile_pictures.h"
#include "process_memory.h"
#include "feed_fixtures.h"
#include "test_http_server.h"

#include "feed/fetch/temp_registry.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace vs {
namespace {

using test::Route;

// Each item has a picture of its own, so the six workers decode six at
// once: PNG text bombs (each alone took 300 MB before the walk, six at once
// aborted the landed saver), JPEGs of comments, WebP and GIF metadata at
// the download cap, 16-bit PNGs at their bound. What they carry beside the
// pixels is left out: every item shows its picture, keys are answered and
// the saver stays under 300 MB.
TEST(FaultMemory, HostilePicturesOnEveryWorkerStayWithinTheSaversMemory)
{
    QTemporaryDir temp;
    test::TestHttpServer server;
    ASSERT_TRUE(server.start());
    const QByteArray png = test::redBlue("png");
    const QList<Route> pictures = {
        Route::ok(test::pngWith(png, test::zTxt(7'900'000).repeated(8)), "image/png"),
        Route::ok(test::pngWith(png, test::iTxt(7'900'000).repeated(8)), "image/png"),
        Route::ok(test::withSegments(test::redBlue("jpg"), 0xFE, "", 250), "image/jpeg"),
        Route::ok(test::webpWithMetadata(test::redBlue("webp"), {600, 400}, 5'000'000, 5'000'000, 5'000'000),
                  "image/webp"),
        Route::ok(test::gifWithBlocksFirst(test::gifScreen(60, 40), test::gifExtension(0xFE, QByteArray(15'000'000, 'c'))),
                  "image/gif"),
        Route::ok(test::pngBlack(1000, 1000, 16, 6), "image/png"),
    };
    QList<test::FeedItem> items;
    for (int i = 0; i < 2 * pictures.size(); ++i) {
        const QByteArray path = "/p/" + QByteArray::number(i);
        server.setRoute(path, pictures[i % pictures.size()]);
        items.append({"Novica " + QByteArray::number(i + 1), server.url(path).toLatin1()});
    }
    server.setRoute("/feed.xml", Route::ok(test::FeedBytes(items)));

    test::FaultRun run(temp.path() + '/', server.url("/feed.xml"));
    const bool peakKnown = !test::kUnderAsan && test::ResetPeakResident();
    const qint64 before = test::PeakResidentBytes();
    run.postKeyAfter(300);
    ASSERT_TRUE(run.tickAndWait()) << "the refresh never ended";
    ASSERT_TRUE(run.waitForKey(5000)) << "the key was never handled";
    EXPECT_LT(run.keyHandledAt - run.keyPostedAt, test::kKeyAnswerMs);
    EXPECT_EQ(run.state.news.Items.size(), items.size());
    EXPECT_EQ(run.state.news.Pictures.count(), items.size());
    const qint64 peak = test::PeakResidentBytes();
    std::printf("fault-memory | %d hostile pictures on six workers | %d shown | peak resident %lld MB, "
                "%lld MB before the refresh (the server's pictures included)\n",
                int(items.size()), run.state.news.Pictures.count(), static_cast<long long>(peak / (1024 * 1024)),
                static_cast<long long>(before / (1024 * 1024)));
    if (peakKnown) {
        EXPECT_LT(peak, 300LL * 1024 * 1024);
    }
    EXPECT_FALSE(run.session->hasEnded());
    EXPECT_EQ(test::FilesIn(temp.path()), QStringList());
    EXPECT_EQ(TrackedTempFileCount(), 0);
}

}  // namespace
}  // namespace vs
