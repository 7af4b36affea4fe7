// What several feeds at once cost beside one: the take-in of three feeds
// (100 + 20 + 5 items) against one of 125, every request answered after a
// latency, and a refresh of the three where one changed against that one
// feed's own refresh. The refresh cycle runs in process with the real
// downloads on six workers, as the saver's; each take-in runs in a process
// of its own, so that its peak memory is its own. Prints figures; not a test.
//
//   feeds_bench [--latency-ms 50] [--runs 3]
#include "bench_refresh.h"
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
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace {

using bench::CountingFetcher;
using bench::NoView;

// A feed of `items` whose n-th picture is /<name>/<n>.jpg; `edition` changes its text.
QByteArray Feed(const QString& base, const QByteArray& name, int items, int edition = 0)
{
    QByteArray feed = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rss version=\"2.0\"><channel>\n<title>" + name +
                      "</title>\n";
    // Edition 0 leaves the titles plain; edition 1 turns "a 3" into "a 3 (1)" in every item, while
    // links and picture addresses stay as they were.
    for (int i = 1; i <= items; ++i) {
        const QByteArray n = QByteArray::number(i);
        feed += "<item>\n<title>" + name + " " + n + (edition ? " (" + QByteArray::number(edition) + ")" : "") +
                "</title>\n<link>http://portal.test/" + n + "</link>\n<description><![CDATA[Opis novice " + n +
                ".]]></description>\n<pubDate>Tue, 14 Oct 2008 10:00:00 +0200</pubDate>\n<enclosure url=\"" +
                base.toLatin1() + "/" + name + "/" + n + ".jpg\" length=\"1\" type=\"image/jpeg\" />\n</item>\n";
    }
    return feed + "</channel></rss>\n";
}

// The name is both the feed's address, /a.xml, and the folder of its pictures, /a/1.jpg, so two
// feeds on one server need different names.
struct Served {
    QByteArray name;
    int items;
};

// Sets the routes of the feeds and their pictures. `changed` is an index into `feeds`; the default
// -1 matches none. A second call with an index gives that feed a new text and ETag but leaves the
// pictures' bytes and ETags alone, which RefreshBytes relies on.
void Serve(vs::test::TestHttpServer& server, const QList<Served>& feeds, int latencyMs, int changed = -1)
{
    // Three bodies serve all the items in turn: item 1 gets photos[1], item 2 photos[2], item 3
    // photos[0].
    const QList<QByteArray> photos = {PhotoJpeg(1, 60), PhotoJpeg(2, 60), PhotoJpeg(3, 60)};
    for (int f = 0; f < feeds.size(); ++f) {
        const Served& s = feeds[f];
        for (int i = 1; i <= s.items; ++i) {
            vs::test::Route photo = vs::test::Route::ok(photos[i % photos.size()], "image/jpeg");
            photo.delayMs = latencyMs;
            photo.etag = "\"" + s.name + QByteArray::number(i) + "\"";
            server.setRoute(QStringLiteral("/%1/%2.jpg").arg(QString::fromLatin1(s.name)).arg(i), photo);
        }
        // The edition goes into the ETag as well, "a0" becoming "a1"; with the old tag a
        // conditional request would still match and the new text would not be sent.
        const int edition = f == changed ? 1 : 0;
        vs::test::Route feed = vs::test::Route::ok(Feed(server.url({}), s.name, s.items, edition), "application/rss+xml");
        feed.delayMs = latencyMs;
        feed.etag = "\"" + s.name + QByteArray::number(edition) + "\"";
        server.setRoute("/" + QString::fromLatin1(s.name) + ".xml", feed);
    }
}

// One saver's state with its refresh. `refresh` is declared last so that it is destroyed first,
// while the state, view, clock and fetcher it was given by reference still exist.
struct Cycle {
    QTemporaryDir temp;
    vs::SaverState state;
    NoView view;
    vs::FakeClock clock;
    vs::SystemRandom random;
    CountingFetcher feedFetcher;
    std::unique_ptr<vs::RefreshFeed> refresh;

    // The first feed becomes the main address and the others the extra ones, so the list must not
    // be empty.
    Cycle(vs::test::TestHttpServer& server, const QList<Served>& feeds)
    {
        state.TempDir = temp.path() + '/';
        state.settings.FeedUrl = server.url("/" + QString::fromLatin1(feeds[0].name) + ".xml");
        for (int f = 1; f < feeds.size(); ++f)
            state.settings.ExtraFeedUrls << server.url("/" + QString::fromLatin1(feeds[f].name) + ".xml");
        refresh = std::make_unique<vs::RefreshFeed>(state, view, clock, random, feedFetcher);
        // The factory gives out a new fetcher at each call; the counters are static, so the
        // figures still add up over all of them.
        refresh->setWorkers({[] { return std::make_unique<CountingFetcher>(); }, 6});
    }
    // Milliseconds to the first item whole, and to the end.
    std::pair<qint64, qint64> run()
    {
        QElapsedTimer t;
        t.start();
        // Stays -1, and is returned so, when no item was reported whole.
        qint64 first = -1;
        QObject::connect(refresh.get(), &vs::RefreshFeed::firstItemReady, [&] {
            if (first < 0)
                first = t.elapsed();
        });
        refresh->start();
        vs::test::RunEventsUntil([&] { return !refresh->isRunning(); }, 600000);
        return {first, t.elapsed()};
    }
};

// One take-in, in this process: prints "first-ms end-ms peak-bytes".
int OneTakeIn(const QList<Served>& feeds, int latencyMs)
{
    vs::test::TestHttpServer server;
    server.start();
    Serve(server, feeds, latencyMs);
    // Comes after Serve, so the peak reached while drawing and encoding the photos is not counted.
    // The server and its pictures live in this process and remain part of the figure.
    vs::test::ResetPeakResident();
    Cycle cycle(server, feeds);
    const auto [first, end] = cycle.run();
    // main splits this line at the spaces and wants exactly three parts, so a take-in must print
    // nothing else to standard output.
    std::printf("%lld %lld %lld\n", static_cast<long long>(first), static_cast<long long>(end),
                static_cast<long long>(vs::test::PeakResidentBytes()));
    return 0;
}

// Body bytes of a refresh where feed `changed` changed, after a first one.
qint64 RefreshBytes(const QList<Served>& feeds, int changed)
{
    vs::test::TestHttpServer server;
    server.start();
    // No latency here, as only bytes are counted.
    Serve(server, feeds, 0);
    Cycle cycle(server, feeds);
    cycle.run();
    Serve(server, feeds, 0, changed);
    // Drops what the first refresh fetched, so that only the second one's bodies are counted. The
    // clock is then moved on by hand instead of waiting.
    CountingFetcher::bytes = 0;
    cycle.clock.advanceMinutes(20);
    const size_t before = server.received().size();
    cycle.run();
    if (qEnvironmentVariableIsSet("FEEDS_BENCH_DEBUG"))
        for (size_t i = before; i < server.received().size(); ++i)
            std::printf("  %s %d\n", qPrintable(server.received()[i].path), server.received()[i].answered);
    return CountingFetcher::bytes.load();
}

}  // namespace

int main(int argc, char** argv)
{
    // Set before the application object, which picks its platform plugin when constructed. The
    // child processes inherit this and no_proxy, which keeps loopback requests away from a
    // configured proxy.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("no_proxy", "127.0.0.1,localhost");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    int latencyMs = 50, runs = 3;
    if (const int at = int(args.indexOf("--latency-ms")); at >= 0 && at + 1 < args.size())
        latencyMs = args[at + 1].toInt();
    if (const int at = int(args.indexOf("--runs")); at >= 0 && at + 1 < args.size())
        runs = qMax(1, args[at + 1].toInt());
    // Both sets hold 125 items, so the take-ins differ in the number of feeds and not in the
    // number of pictures.
    const QList<Served> three = {{"a", 100}, {"b", 20}, {"c", 5}};
    const QList<Served> one = {{"a", 125}};
    // The child's side: it leaves before the table headings, which would spoil the line its parent
    // reads.
    if (args.contains("--one-take-in"))
        return OneTakeIn(args.contains("--three") ? three : one, latencyMs);

    std::printf("feeds_bench: 1920x1080 JPEGs, %d ms a request, six download workers, %d runs each\n", latencyMs, runs);
    std::printf("%-24s %16s %16s %14s\n", "take-in", "first item ms", "whole ms", "peak RSS MB");
    QList<QList<qint64>> figures(2);
    for (int r = 0; r < runs; ++r) {
        // 0 is the single feed, 1 the three; each run measures both, one after the other.
        for (int which = 0; which < 2; ++which) {
            QProcess child;
            QStringList childArgs = {"--one-take-in", "--latency-ms", QString::number(latencyMs)};
            if (which == 1)
                childArgs << "--three";
            child.start(app.applicationFilePath(), childArgs);
            child.waitForFinished(600000);
            const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
            // A child that did not start, crashed or ran out of its ten minutes leaves no full
            // line; even empty output splits into one part. The benchmark then ends with an error.
            if (parts.size() != 3)
                return 1;
            std::printf("%-24s %16s %16s %14lld\n", which ? "3 feeds: 100 + 20 + 5" : "1 feed of 125",
                        parts[0].constData(), parts[1].constData(), parts[2].toLongLong() / (1024 * 1024));
            std::fflush(stdout);
        }
    }
    // Index 0 is feed a in both lists, so the same change is measured with and without unchanged
    // feeds beside it. A ratio near 1.00 means that b and c added hardly any body bytes.
    const qint64 alone = RefreshBytes({{"a", 100}}, 0);
    const qint64 together = RefreshBytes(three, 0);
    std::printf("refresh where feed a changed: body bytes %lld with a alone, %lld with a, b and c (%.2fx)\n",
                static_cast<long long>(alone), static_cast<long long>(together),
                double(together) / double(qMax<qint64>(1, alone)));
    return 0;
}
