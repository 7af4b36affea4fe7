// What a refresh costs against a portal whose feed moves on: 50 items with
// 1920 x 1080 JPEGs, 5 new ones (and 5 old ones gone) at each refresh, and
// conditional requests answered (the pictures carry an ETag and a
// Last-Modified, as static files do). Runs the refresh cycle in process with
// the real downloads, once fetching everything again at each refresh and once
// fetching only what changed (kept pictures asked about again), and prints per
// refresh: body bytes, requests, 304 answers, CPU seconds (the whole process,
// the loopback server's threads included).
// Prints figures; not a test.
//
//   refresh_bench [--refreshes 50]
#include "event_wait.h"
#include "photo_jpeg.h"
#include "process_memory.h"
#include "test_http_server.h"
#include "test_platform.h"

#include "feed/fetch/download.h"
#include "feed/refresh_feed.h"
#include "feed/refresh_view.h"
#include "feed/saver_state.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <sys/resource.h>

namespace {

constexpr int kItems = 50;
constexpr int kNewPerRefresh = 5;
constexpr int kDistinctPhotos = 12;

double CpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Items first..first+kItems-1, newest first, as a portal lists them.
QByteArray Feed(const QString& base, int first)
{
    QByteArray feed = "<?xml version=\"1.0\" encoding=\"iso-8859-2\"?>\n<rss version=\"2.0\"><channel>\n"
                      "<title>Novice</title>\n";
    for (int i = first + kItems - 1; i >= first; --i) {
        const QByteArray n = QByteArray::number(i);
        feed += "<item>\n<title>Novica " + n + "</title>\n<link>http://portal.test/" + n + "</link>\n"
                "<description><![CDATA[Opis novice " + n + ".]]></description>\n"
                "<pubDate>Tue, 14 Oct 2008 10:00:00 +0200</pubDate>\n"
                "<enclosure url=\"" + base.toLatin1() + "/p/" + n + ".jpg\" length=\"1\" type=\"image/jpeg\" />\n"
                "</item>\n";
    }
    return feed + "</channel></rss>\n";
}

// Counts what the saver received.
class CountingFetcher final : public vs::Fetcher {
public:
    explicit CountingFetcher(const vs::DownloadLimits& limits) : curl_(limits) {}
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
    void hideCard() override {}
    QImage offlinePicture() const override { return {}; }
};

struct Figures {
    double bytes = 0, requests = 0, notModified = 0, cpu = 0;
    qint64 unchangedBytes = 0;
    qint64 peak = 0;
};

Figures Run(bool onlyWhatChanged, int refreshes, const QList<QByteArray>& photos)
{
    vs::test::TestHttpServer server;
    server.start();
    for (int n = 1; n < kItems + refreshes * kNewPerRefresh + 1; ++n) {
        vs::test::Route photo = vs::test::Route::ok(photos[n % photos.size()], "image/jpeg");
        photo.etag = "\"p" + QByteArray::number(n) + "\"";
        photo.lastModified = "Tue, 14 Oct 2008 10:00:00 GMT";
        server.setRoute(QStringLiteral("/p/%1.jpg").arg(n), photo);
    }
    auto serveFeed = [&](int first) {
        vs::test::Route feed = vs::test::Route::ok(Feed(server.url({}), first), "application/rss+xml");
        feed.etag = "\"" + QByteArray::number(first) + "\"";
        server.setRoute("/feed.xml", feed);
    };

    QTemporaryDir temp;
    vs::SaverState state;
    state.TempDir = temp.path() + '/';
    state.settings.FeedUrl = server.url("/feed.xml");
    NoView view;
    vs::FakeClock clock;
    vs::SystemRandom random;
    CountingFetcher feedFetcher(vs::DownloadLimits::forFeed());
    vs::RefreshFeed cycle(state, view, clock, random, feedFetcher);
    cycle.setWorkers({[] { return std::make_unique<CountingFetcher>(vs::DownloadLimits::forPicture()); }, 6});
    cycle.setFetchOnlyWhatChanged(onlyWhatChanged);
    auto refresh = [&] {
        cycle.start();
        vs::test::RunEventsUntil([&] { return !cycle.isRunning(); }, 600000);
    };

    serveFeed(1);
    refresh();  // the first refresh fetches everything either way
    vs::test::ResetPeakResident();
    Figures f;
    const qint64 bytes0 = CountingFetcher::bytes, requests0 = CountingFetcher::requests;
    const qint64 notModified0 = CountingFetcher::notModified;
    const double cpu0 = CpuSeconds();
    for (int r = 1; r <= refreshes; ++r) {
        serveFeed(1 + r * kNewPerRefresh);
        refresh();
    }
    f.bytes = double(CountingFetcher::bytes - bytes0) / refreshes;
    f.requests = double(CountingFetcher::requests - requests0) / refreshes;
    f.notModified = double(CountingFetcher::notModified - notModified0) / refreshes;
    f.cpu = (CpuSeconds() - cpu0) / refreshes;
    f.peak = vs::test::PeakResidentBytes();
    const qint64 before = CountingFetcher::bytes;
    refresh();  // the feed as it was
    f.unchangedBytes = CountingFetcher::bytes - before;
    std::printf("  %s: %d items stored, %d pictures\n", onlyWhatChanged ? "only what changed" : "everything again",
                int(state.news.Items.size()), state.news.Pictures.count());
    return f;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");  // no window is shown
    qputenv("no_proxy", "127.0.0.1,localhost");
    QGuiApplication app(argc, argv);
    int refreshes = 50;
    const QStringList args = app.arguments();
    if (const int at = int(args.indexOf("--refreshes")); at >= 0 && at + 1 < args.size())
        refreshes = qMax(1, args[at + 1].toInt());

    QList<QByteArray> photos;
    for (int k = 0; k < kDistinctPhotos; ++k)
        photos << PhotoJpeg(k + 1);
    std::printf("refresh_bench: %d items of 1920x1080 JPEGs (%lld bytes each on average), %d new per refresh, "
                "%d refreshes\n", kItems, static_cast<long long>(photos[0].size()), kNewPerRefresh, refreshes);
    const Figures off = Run(false, refreshes, photos);
    const Figures on = Run(true, refreshes, photos);
    std::printf("%-22s %14s %10s %8s %12s %22s %14s\n", "per refresh", "body bytes", "requests", "304s", "CPU s",
                "unchanged feed bytes", "peak RSS MB");
    for (const auto& [name, f] : {std::pair{"everything again", off}, std::pair{"only what changed", on}})
        std::printf("%-22s %14.0f %10.1f %8.1f %12.4f %22lld %14lld\n", name, f.bytes, f.requests, f.notModified,
                    f.cpu, static_cast<long long>(f.unchangedBytes), static_cast<long long>(f.peak / (1024 * 1024)));
    std::printf("only what changed / everything again: bytes %.1f %%, CPU %.1f %%, requests %.1f %%\n",
                100.0 * on.bytes / off.bytes, 100.0 * on.cpu / off.cpu, 100.0 * on.requests / off.requests);
    return 0;
}
