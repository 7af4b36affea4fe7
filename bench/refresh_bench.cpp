// What a refresh costs against a portal whose feed moves on: 50 items with
// 1920 x 1080 JPEGs, 5 new ones (and 5 old ones gone) at each refresh, and
// conditional requests answered (the pictures carry an ETag and a
// Last-Modified, as static files do). Runs the refresh cycle in process with
// the real downloads, once fetching everything again at each refresh and once
// fetching only what changed (kept pictures asked about again), and prints per
// refresh: body bytes, requests, 304 answers, CPU seconds (the whole process,
// the loopback server's threads included).
//
// Then what the cache between runs costs and saves: how a picture could be
// kept (bytes, write and decode time), and starts one after another on one
// cache folder, every request answered after a latency: body bytes,
// requests, 304s and the time to the refresh's end (the first card) of a
// first start, a second one a minute later and one after the pictures went
// stale, and the cache's size over many starts whose pictures are all new.
// Prints figures; not a test.
//
//   refresh_bench [--refreshes 50] [--latency-ms 50] [--starts 100]
#include "bench_refresh.h"
#include "event_wait.h"
#include "photo_jpeg.h"
#include "process_memory.h"
#include "test_http_server.h"
#include "test_platform.h"

#include "feed/fetch/disk_cache.h"
#include "feed/fetch/download.h"
#include "feed/fetch/picture_loader.h"
#include "feed/limits.h"
#include "feed/refresh_feed.h"
#include "feed/refresh_view.h"
#include "feed/saver_state.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

using bench::CountingFetcher;
using bench::NoView;

// Two feeds in a row share 45 of their 50 items. The 12 photos are handed out by item number
// modulo 12, so items 1 and 13 have the same body.
constexpr int kItems = 50;
constexpr int kNewPerRefresh = 5;
constexpr int kDistinctPhotos = 12;

// User plus system time of all threads since the process began. Only the difference between two
// calls says anything about a stretch of work.
double CpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Items first..first+kItems-1, newest first, as a portal lists them.
QByteArray Feed(const QString& base, int first)
{
    // With first = 6 this lists items 55 down to 6: 51 to 55 are new against the feed with first =
    // 1, and 1 to 5 are gone.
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

// The doubles are means per refresh; unchangedBytes is the total of one extra refresh, and peak is
// the highest resident size in the measured stretch.
struct Figures {
    double bytes = 0, requests = 0, notModified = 0, cpu = 0;
    qint64 unchangedBytes = 0;
    qint64 peak = 0;
};

Figures Run(bool onlyWhatChanged, int refreshes, const QList<QByteArray>& photos)
{
    vs::test::TestHttpServer server;
    server.start();
    // Every picture that any refresh will list gets its route up front. With 50 refreshes that is
    // 1 to 300, and the last feed lists 251 to 300.
    for (int n = 1; n < kItems + refreshes * kNewPerRefresh + 1; ++n) {
        vs::test::Route photo = vs::test::Route::ok(photos[n % photos.size()], "image/jpeg");
        // The tag follows the item number and not the photo, so two items with the same body still
        // count as different pictures.
        photo.etag = "\"p" + QByteArray::number(n) + "\"";
        photo.lastModified = "Tue, 14 Oct 2008 10:00:00 GMT";
        server.setRoute(QStringLiteral("/p/%1.jpg").arg(n), photo);
    }
    // The feed's tag is its first item number: it changes when the feed moves on and stays when
    // the same feed is served again.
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
    // Declared after the state, view, clock, random source and fetcher it is given, so it is
    // destroyed before them.
    vs::RefreshFeed cycle(state, view, clock, random, feedFetcher);
    cycle.setWorkers({[] { return std::make_unique<CountingFetcher>(vs::DownloadLimits::forPicture()); }, 6});
    cycle.setFetchOnlyWhatChanged(onlyWhatChanged);
    // start() only sets the cycle going; the event loop has to run until the cycle reports its
    // end.
    auto refresh = [&] {
        cycle.start();
        vs::test::RunEventsUntil([&] { return !cycle.isRunning(); }, 600000);
    };

    serveFeed(1);
    refresh();  // the first refresh fetches everything either way
    // Set back after the first refresh, so that the peak covers the measured refreshes alone.
    vs::test::ResetPeakResident();
    Figures f;
    // The static counters run on from one Run to the next, so each figure is a difference from
    // these starting values.
    const qint64 bytes0 = CountingFetcher::bytes, requests0 = CountingFetcher::requests;
    const qint64 notModified0 = CountingFetcher::notModified;
    const double cpu0 = CpuSeconds();
    for (int r = 1; r <= refreshes; ++r) {
        serveFeed(1 + r * kNewPerRefresh);
        refresh();
    }
    // The divisor is at least 1, which main sees to.
    f.bytes = double(CountingFetcher::bytes - bytes0) / refreshes;
    f.requests = double(CountingFetcher::requests - requests0) / refreshes;
    f.notModified = double(CountingFetcher::notModified - notModified0) / refreshes;
    f.cpu = (CpuSeconds() - cpu0) / refreshes;
    // Read before the extra refresh below, which is thus not in the peak, just as it is not in the
    // means.
    f.peak = vs::test::PeakResidentBytes();
    const qint64 before = CountingFetcher::bytes;
    refresh();  // the feed as it was
    f.unchangedBytes = CountingFetcher::bytes - before;
    std::printf("  %s: %d items stored, %d pictures\n", onlyWhatChanged ? "only what changed" : "everything again",
                int(state.news.Items.size()), state.news.Pictures.count());
    return f;
}

// --- Between runs ---

double Ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// How a picture could be kept: the download as it came, PNG at the shown
// size (Qt's default and the cache's quality 80), or the decoded pixels.
void KeptForms(const QList<QByteArray>& photos)
{
    std::printf("\nkept picture forms, each of %d photos (a decode walks the bytes first, as a download's):\n",
                int(photos.size()));
    std::printf("%-6s %-28s %12s %12s %14s\n", "ratio", "form", "bytes", "write ms", "decode ms");
    QTemporaryDir dir;
    const QString path = dir.filePath("photo");
    for (const qreal ratio : {1.0, 2.0}) {
        double originalMs = 0, defaultMs = 0, cacheMs = 0, defaultLoadMs = 0, cacheLoadMs = 0;
        qint64 originalBytes = 0, defaultBytes = 0, cacheBytes = 0, rawBytes = 0;
        for (const QByteArray& photo : photos) {
            QFile f(path);
            f.open(QIODevice::WriteOnly | QIODevice::Truncate);
            f.write(photo);
            f.close();
            QElapsedTimer t;
            t.start();
            const QImage shown = vs::LoadPicture(path, vs::kShownPictureSize, ratio);
            originalMs += Ms(t);
            originalBytes += photo.size();
            rawBytes += shown.sizeInBytes();
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            t.restart();
            shown.save(&buffer, "PNG");
            defaultMs += Ms(t);
            defaultBytes += png.size();
            t.restart();
            vs::LoadPictureBytes(png, vs::kShownPictureSize, ratio);
            defaultLoadMs += Ms(t);
            t.restart();
            const QByteArray kept = vs::EncodeKeptPicture(shown);
            cacheMs += Ms(t);
            cacheBytes += kept.size();
            t.restart();
            vs::LoadPictureBytes(kept, vs::kShownPictureSize, ratio);
            cacheLoadMs += Ms(t);
        }
        const double n = double(photos.size());
        std::printf("%-6.0f %-28s %12.0f %12s %14.2f\n", ratio, "original JPEG", originalBytes / n, "-", originalMs / n);
        std::printf("%-6.0f %-28s %12.0f %12.2f %14.2f\n", ratio, "PNG, Qt's default", defaultBytes / n, defaultMs / n,
                    defaultLoadMs / n);
        std::printf("%-6.0f %-28s %12.0f %12.2f %14.2f\n", ratio, "PNG, quality 80 (the cache)", cacheBytes / n,
                    cacheMs / n, cacheLoadMs / n);
        std::printf("%-6.0f %-28s %12.0f %12s %14s\n", ratio, "raw pixels", rawBytes / n, "-", "(no walk)");
    }
}

struct Start {
    qint64 bytes = 0;
    int requests = 0, pictures200 = 0, pictures304 = 0, feed304 = 0;
    int entriesWritten = 0;  // cache entries replaced or changed by the start
    double firstPictureMs = 0, refreshMs = 0;
};

class BetweenRuns {
public:
    BetweenRuns(const QList<QByteArray>& photos, int latencyMs) : photos_(photos), latencyMs_(latencyMs)
    {
        server_.start();
        cache_ = home_.filePath("cache/vitrasol");
    }

    // The items first..first+kItems-1, each picture with an ETag and fresh for an hour.
    void serve(int first)
    {
        for (int n = first; n < first + kItems; ++n) {
            vs::test::Route photo = vs::test::Route::ok(photos_[n % photos_.size()], "image/jpeg");
            photo.etag = "\"p" + QByteArray::number(n) + "\"";
            photo.headers.push_back({"Cache-Control", "max-age=3600"});
            photo.delayMs = latencyMs_;
            server_.setRoute(QStringLiteral("/p/%1.jpg").arg(n), photo);
        }
        vs::test::Route feed = vs::test::Route::ok(Feed(server_.url({}), first), "application/rss+xml");
        feed.etag = "\"" + QByteArray::number(first) + "\"";
        feed.delayMs = latencyMs_;
        server_.setRoute("/feed.xml", feed);
    }

    // A start: a new process has nothing of the last one but the cache. The
    // run goes on until its writes are done, as a saver shows news for a while.
    Start start(qint64 minutesLater, bool cached = true)
    {
        clock_.advanceMinutes(minutesLater);
        vs::SaverState state;
        state.TempDir = home_.path() + '/';
        state.CacheDir = cached ? cache_ : QString();
        state.settings.FeedUrl = server_.url("/feed.xml");
        NoView view;
        vs::SystemRandom random;
        CountingFetcher feedFetcher(vs::DownloadLimits::forFeed());
        vs::RefreshFeed cycle(state, view, clock_, random, feedFetcher);
        cycle.setWorkers({[] { return std::make_unique<CountingFetcher>(vs::DownloadLimits::forPicture()); }, 6});
        const QHash<QString, QPair<quint64, QByteArray>> before = entries();
        const qint64 bytes0 = CountingFetcher::bytes;
        const int requests0 = CountingFetcher::requests;
        const size_t seen = server_.received().size();
        Start s;
        QElapsedTimer t;
        QObject::connect(&cycle, &vs::RefreshFeed::pictureFiled, [&] {
            if (s.firstPictureMs == 0)
                s.firstPictureMs = Ms(t);
        });
        t.start();
        cycle.start();
        vs::test::RunEventsUntil([&] { return !cycle.isRunning(); }, 600000);
        s.refreshMs = Ms(t);
        vs::test::RunEventsUntil([&] { return !cycle.isKeeping(); }, 600000);
        const QHash<QString, QPair<quint64, QByteArray>> after = entries();
        for (auto it = after.begin(); it != after.end(); ++it)
            s.entriesWritten += before.value(it.key()) != it.value() ? 1 : 0;
        s.bytes = CountingFetcher::bytes - bytes0;
        s.requests = CountingFetcher::requests - requests0;
        const std::vector<vs::test::ReceivedRequest> got = server_.received();
        for (size_t i = seen; i < got.size(); ++i) {
            const bool feed = got[i].path == "/feed.xml";
            s.feed304 += feed && got[i].answered == 304 ? 1 : 0;
            s.pictures200 += !feed && got[i].answered == 200 ? 1 : 0;
            s.pictures304 += !feed && got[i].answered == 304 ? 1 : 0;
        }
        return s;
    }

    // Each entry file's inode and bytes: a rename or a rewrite changes them.
    QHash<QString, QPair<quint64, QByteArray>> entries() const
    {
        QHash<QString, QPair<quint64, QByteArray>> out;
        for (const QFileInfo& f : QDir(cache_).entryInfoList({"*.entry"}, QDir::Files)) {
            QFile file(f.filePath());
            struct stat st {};
            ::stat(QFile::encodeName(f.filePath()).constData(), &st);
            if (file.open(QIODevice::ReadOnly))
                out.insert(f.fileName(), {quint64(st.st_ino), file.readAll()});
        }
        return out;
    }

    qint64 cacheBytes() const
    {
        qint64 total = 0;
        for (const QFileInfo& f : QDir(cache_).entryInfoList(QDir::Files | QDir::Hidden))
            total += f.size();
        return total;
    }

private:
    QList<QByteArray> photos_;
    int latencyMs_;
    vs::test::TestHttpServer server_;
    QTemporaryDir home_;
    QString cache_;
    vs::FakeClock clock_;
};

void PrintStart(const char* name, const Start& s)
{
    std::printf("%-34s %12lld %9d %8d %10d %10d %14.0f %14.0f %16d\n", name, static_cast<long long>(s.bytes), s.requests,
                s.feed304, s.pictures200, s.pictures304, s.firstPictureMs, s.refreshMs, s.entriesWritten);
}

void Starts(const QList<QByteArray>& photos, int latencyMs, int manyStarts)
{
    std::printf("\nstarts between runs: %d items, every request answered after %d ms, pictures fresh for an hour;\n"
                "the first card shows when the refresh ends\n", kItems, latencyMs);
    std::printf("%-34s %12s %9s %8s %10s %10s %14s %14s %16s\n", "start", "body bytes", "requests", "feed304",
                "pic 200", "pic 304", "1st picture ms", "refresh ms", "entries written");
    BetweenRuns runs(photos, latencyMs);
    runs.serve(1);
    const Start none = runs.start(0, false);
    PrintStart("without a cache", none);
    const Start first = runs.start(1);
    PrintStart("first start, empty cache", first);
    const Start second = runs.start(1);
    PrintStart("second start, a minute later", second);
    const Start stale = runs.start(120);
    PrintStart("two hours later, nothing changed", stale);
    std::printf("second / first start: bytes %.2f %%, first card %.1fx sooner\n",
                100.0 * double(second.bytes) / double(first.bytes), first.refreshMs / second.refreshMs);
    std::printf("cache after them: %lld bytes for %d pictures and the feed\n",
                static_cast<long long>(runs.cacheBytes()), kItems);

    qint64 most = 0;
    int over = 0;
    for (int k = 1; k <= manyStarts; ++k) {
        runs.serve(1 + k * kItems);  // every item and picture new
        runs.start(10);
        const qint64 bytes = runs.cacheBytes();
        most = qMax(most, bytes);
        over += bytes > vs::limits::kCacheMaxBytes ? 1 : 0;
    }
    std::printf("%d starts, every picture new at each: the cache held at most %lld bytes (limit %lld), "
                "over the limit after %d starts\n", manyStarts, static_cast<long long>(most),
                static_cast<long long>(vs::limits::kCacheMaxBytes), over);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");  // no window is shown
    qputenv("no_proxy", "127.0.0.1,localhost");
    QGuiApplication app(argc, argv);
    int refreshes = 50, latencyMs = 50, starts = 100;
    const QStringList args = app.arguments();
    const auto option = [&](const char* name, int& value) {
        if (const int at = int(args.indexOf(name)); at >= 0 && at + 1 < args.size())
            value = qMax(0, args[at + 1].toInt());
    };
    option("--refreshes", refreshes);
    option("--latency-ms", latencyMs);
    option("--starts", starts);
    refreshes = qMax(1, refreshes);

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

    KeptForms(photos);
    // Pictures of about 200 KB, as a portal's news photos are.
    QList<QByteArray> portalPhotos;
    for (int k = 0; k < kDistinctPhotos; ++k)
        portalPhotos << PhotoJpeg(k + 1, 60);
    Starts(portalPhotos, latencyMs, starts);
    return 0;
}
