// Start-up, idle CPU and peak memory of the real saver on a virtual display,
// fed from a loopback server. Prints figures; not a test.
//
//   slideshow_bench --saver PATH [--items 100] [--latency-ms 0] [--runs 3] [--idle-seconds 60]
//                   [--quality 85] [--second-start 1]
//   slideshow_bench --saver PATH --hostile all|NAME-PART [--hostile-seconds 60] [--at-cap 1]
//   slideshow_bench --saver PATH --formats [--items 100] [--runs 5]
//   slideshow_bench --saver PATH --offline-start 1 [--items 50] [--latency-ms 0] [--runs 3]
//   slideshow_bench --saver PATH --outage-seconds 100 [--items 50]
//
// With --offline-start 1, each run starts the saver twice on one home as
// --second-start does, the second time with the portal answering nothing
// but errors: the first card of news (kept ones) against the first start's.
// With --outage-seconds N, a saver with nothing kept starts while the portal
// answers errors; after N seconds it answers again: the times of the feed's
// requests and of the first card of news after the portal's return.
//
// With --second-start 1, each run starts the saver twice on one home: the
// second start finds the first one's cache (pictures fresh for an hour) and
// prints its first card, requests and body bytes beside the first's.
//
// With --hostile, each feed and site page of tests/support/hostile_feeds.h as
// large as a download may be (or, for a feed first seen smaller, at that size
// unless --at-cap 1), and feeds of 30 pictures of the hostile ones that
// unpack beyond their size: the first card, the saver's CPU by then, the
// refresh and the saver's peak resident memory; a row that shows no card
// within --hostile-seconds says so.
// With --formats, the same items as RSS 2.0, Atom 0.3 and JSON Feed: the
// first card of each, runs taking turns so a busy moment spreads over all.
//
// "First card" is the saver's own report (VITRASOL_TRACE=1) of the first
// paint of a filled card, taken against the moment the process was started.
#include "hostile_feeds.h"
#include "hostile_pictures.h"
#include "photo_jpeg.h"
#include "test_http_server.h"
#include "x_display.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>

#include <unistd.h>

namespace {

struct Options {
    QString saver;
    int items = 100;
    int latencyMs = 0;
    int runs = 3;
    int idleSeconds = 0;
    int quality = 85;
    bool secondStart = false;
    bool offlineStart = false;
    int outageSeconds = 0;
    QString hostile;
    bool atCap = false;
    int hostileSeconds = 60;
    bool formats = false;
};

// The same items in each format: a title, a link, a date, an HTML
// description and a picture.
struct BenchItem {
    QByteArray n, link, picture, description;
};

BenchItem ItemAt(const QString& base, int i)
{
    const QByteArray n = QByteArray::number(i);
    return {n, "http://portal.test/" + n, base.toLatin1() + "/p/" + n + ".jpg",
            "Opis novice " + n + ", dovolj dolg za dve vrstici na kartici."};
}

QByteArray Feed(const QString& base, int items)
{
    QByteArray feed = "<?xml version=\"1.0\" encoding=\"iso-8859-2\"?>\n<rss version=\"2.0\"><channel>\n"
                      "<title>Novice</title>\n";
    for (int i = 1; i <= items; ++i) {
        const BenchItem it = ItemAt(base, i);
        feed += "<item>\n<title>Novica " + it.n + "</title>\n<link>" + it.link + "</link>\n"
                "<description><![CDATA[" + it.description + "]]>"
                "</description>\n<pubDate>Tue, 14 Oct 2008 10:00:00 +0200</pubDate>\n"
                "<enclosure url=\"" + it.picture + "\" length=\"1\" type=\"image/jpeg\" />\n"
                "</item>\n";
    }
    return feed + "</channel></rss>\n";
}

QByteArray Atom03Feed(const QString& base, int items)
{
    QByteArray feed = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<feed version=\"0.3\" xmlns=\"http://purl.org/atom/ns#\">\n"
                      "<title>Novice</title>\n";
    for (int i = 1; i <= items; ++i) {
        const BenchItem it = ItemAt(base, i);
        feed += "<entry>\n<title mode=\"escaped\" type=\"text/html\">Novica " + it.n + "</title>\n"
                "<link rel=\"alternate\" type=\"text/html\" href=\"" + it.link + "\"/>\n"
                "<issued>2008-10-14T10:00:00+02:00</issued>\n"
                "<content type=\"text/html\" mode=\"escaped\">" + it.description + "</content>\n"
                "<link rel=\"enclosure\" type=\"image/jpeg\" href=\"" + it.picture + "\"/>\n"
                "</entry>\n";
    }
    return feed + "</feed>\n";
}

QByteArray JsonFeed(const QString& base, int items)
{
    QByteArray feed = "{\"version\":\"https://jsonfeed.org/version/1.1\",\"title\":\"Novice\",\"items\":[\n";
    for (int i = 1; i <= items; ++i) {
        const BenchItem it = ItemAt(base, i);
        feed += QByteArray(i > 1 ? ",\n" : "") + "{\"id\":\"" + it.n + "\",\"title\":\"Novica " + it.n + "\",\"url\":\"" +
                it.link + "\",\"date_published\":\"2008-10-14T10:00:00+02:00\",\"content_html\":\"" + it.description +
                "\",\"image\":\"" + it.picture + "\"}";
    }
    return feed + "\n]}\n";
}

// The value of one line of the process's status in /proc. The key includes its colon, and one more
// character, the separator, is skipped: "VmRSS:" on a line with 51200 kB gives "51200 kB". Empty
// when the process is gone or has no such line.
QByteArray StatusLine(qint64 pid, const QByteArray& key)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size() + 1).trimmed();
    }
    return {};
}

// The start and the marks are both wall-clock milliseconds, so they can be subtracted although two
// processes took them.
struct Run {
    qint64 startMs = 0;
    QHash<QByteArray, qint64> marks;  // trace name -> wall-clock ms
};

// Runs one saver process and collects its trace marks into a Run. The process lives no longer than
// this object.
class Saver {
public:
    Saver(const QString& program, const QString& display, const QString& home)
    {
        QProcessEnvironment env = vs::e2e::privateEnvironment(display, home);
        env.insert("VITRASOL_TRACE", "1");
        process_.setProcessEnvironment(env);
        process_.setProgram(program);
        process_.setArguments({"/s"});
        // The trace comes on standard error; canReadLine() and readLine() below work on the
        // channel chosen here.
        process_.setReadChannel(QProcess::StandardError);
    }
    ~Saver()
    {
        // Asks the process to end and gives it 3 s before killing it. The last wait lets a killed
        // process be collected before the QProcess is destroyed.
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(3000))
                process_.kill();
            process_.waitForFinished(2000);
        }
    }

    bool start(Run& run)
    {
        // Taken before the launch, so the time to create the process is part of every figure.
        run.startMs = QDateTime::currentMSecsSinceEpoch();
        process_.start();
        return process_.waitForStarted(10000);
    }

    // Waits for one trace mark; false after timeoutMs.
    bool waitFor(Run& run, const QByteArray& mark, int timeoutMs)
    {
        // Other marks read on the way are stored too, and a mark already in the run returns true
        // without waiting.
        const qint64 end = QDateTime::currentMSecsSinceEpoch() + timeoutMs;
        while (!run.marks.contains(mark)) {
            const qint64 left = end - QDateTime::currentMSecsSinceEpoch();
            if (left <= 0 || process_.state() == QProcess::NotRunning)
                return false;
            // Waits in steps of at most 200 ms, so that the deadline and an ended process are
            // noticed even when no output comes.
            process_.waitForReadyRead(int(std::min<qint64>(left, 200)));
            // Takes whole lines only; the start of an unfinished line stays buffered for the next
            // round.
            while (process_.canReadLine()) {
                const QByteArray line = process_.readLine().trimmed();
                const QList<QByteArray> parts = line.split(' ');
                // A line such as "vitrasol-trace first-card 1200" stores 1200 under first-card.
                // Anything else on standard error is dropped.
                if (parts.size() == 3 && parts[0] == "vitrasol-trace")
                    run.marks.insert(parts[1], parts[2].toLongLong());
            }
        }
        return true;
    }

    qint64 pid() const { return process_.processId(); }

private:
    QProcess process_;
};

Options Parse(const QStringList& args)
{
    Options o;
    for (int i = 1; i + 1 < args.size(); i += args[i] == QLatin1String("--formats") ? 1 : 2) {
        const QString& k = args[i];
        const QString& v = args[i + 1];
        if (k == "--saver") o.saver = v;
        else if (k == "--items") o.items = v.toInt();
        else if (k == "--latency-ms") o.latencyMs = v.toInt();
        else if (k == "--runs") o.runs = v.toInt();
        else if (k == "--idle-seconds") o.idleSeconds = v.toInt();
        else if (k == "--hostile") o.hostile = v;
        else if (k == "--at-cap") o.atCap = v.toInt() != 0;
        else if (k == "--hostile-seconds") o.hostileSeconds = v.toInt();
        else if (k == "--quality") o.quality = v.toInt();
        else if (k == "--second-start") o.secondStart = v.toInt() != 0;
        else if (k == "--offline-start") o.offlineStart = v.toInt() != 0;
        else if (k == "--outage-seconds") o.outageSeconds = v.toInt();
    }
    o.formats = args.contains(QStringLiteral("--formats"));
    return o;
}

QString WriteSettings(const QTemporaryDir& home, const QString& feed)
{
    QDir(home.path()).mkpath("config");
    QFile ini(home.path() + "/config/Zelmora.ini");
    ini.open(QIODevice::WriteOnly);
    ini.write("[Nastavitve]\nPoveziSstreznikom=99\nZamenjajNovico=20\nKanal=0\nLink=" + feed.toLatin1() + "\n");
    return ini.fileName();
}

// Requests since `from` and the bodies their 200 answers carried.
QPair<int, qint64> Traffic(const vs::test::TestHttpServer& server, size_t from, const QHash<QString, qint64>& bodyBytes)
{
    const std::vector<vs::test::ReceivedRequest> got = server.received();
    qint64 bytes = 0;
    for (size_t i = from; i < got.size(); ++i)
        bytes += got[i].answered == 200 ? bodyBytes.value(got[i].path) : 0;
    return {int(got.size() - from), bytes};
}

// Every route of the server answers 503 while `down`, as a portal that is away.
void SetPortalDown(vs::test::TestHttpServer& server, const QHash<QString, vs::test::Route>& routes, bool down)
{
    for (auto it = routes.begin(); it != routes.end(); ++it)
        server.setRoute(it.key(), down ? vs::test::Route::withStatus(503) : it.value());
}

int SecondStarts(const Options& o, vs::test::TestHttpServer& server, const QHash<QString, qint64>& bodyBytes,
                 const QHash<QString, vs::test::Route>& routes)
{
    vs::e2e::VirtualDisplay display(QSize(1920, 1080));
    if (!display.isRunning()) {
        std::fprintf(stderr, "no virtual display: %s\n", qPrintable(display.startError()));
        return 1;
    }
    QList<double> ratios;
    for (int r = 0; r < o.runs; ++r) {
        QTemporaryDir home;
        WriteSettings(home, server.url("/feed.xml"));
        const QDir cache(home.path() + "/cache/vitrasol");
        qint64 card[2] = {0, 0};
        for (int start = 0; start < 2; ++start) {
            const size_t before = server.received().size();
            const bool offline = o.offlineStart && start == 1;
            SetPortalDown(server, routes, offline);
            Saver saver(o.saver, display.name(), home.path());
            Run run;
            if (!saver.start(run) || !saver.waitFor(run, "first-news", 60000)) {
                std::fprintf(stderr, "run %d, start %d: no first card of news\n", r + 1, start + 1);
                return 1;
            }
            card[start] = run.marks["first-news"] - run.startMs;
            saver.waitFor(run, "refresh-end", 60000);
            const QPair<int, qint64> traffic = Traffic(server, before, bodyBytes);
            const qint64 refreshAt = run.marks["refresh-start"];
            std::printf("run %d, %s start: first card of news %lld ms (refresh starts %lld ms, takes %lld ms, card "
                        "%lld ms after its start); %d requests, %lld body bytes\n", r + 1,
                        start == 0 ? "first" : offline ? "second (portal down)" : "second",
                        static_cast<long long>(card[start]), static_cast<long long>(refreshAt - run.startMs),
                        static_cast<long long>(run.marks["refresh-end"] - refreshAt),
                        static_cast<long long>(run.marks["first-news"] - refreshAt), traffic.first,
                        static_cast<long long>(traffic.second));
            std::fflush(stdout);
            // The first run shows news for a while: its writes to the cache are done.
            const qint64 end = QDateTime::currentMSecsSinceEpoch() + 30000;
            while (start == 0 && cache.entryList({"*.entry"}, QDir::Files).size() < o.items + 1
                   && QDateTime::currentMSecsSinceEpoch() < end)
                QThread::msleep(20);
        }
        ratios << double(card[0]) / double(qMax<qint64>(1, card[1]));
    }
    SetPortalDown(server, routes, false);
    std::sort(ratios.begin(), ratios.end());
    std::printf("first card of the second start sooner by, median of %d: %.1fx\n", int(ratios.size()),
                ratios[ratios.size() / 2]);
    return 0;
}

// The portal away at the start and back after a while: when the saver asks
// for the feed, and how soon after the return news show.
int Outage(const Options& o, vs::test::TestHttpServer& server, const QHash<QString, vs::test::Route>& routes)
{
    vs::e2e::VirtualDisplay display(QSize(1920, 1080));
    if (!display.isRunning())
        return 1;
    QTemporaryDir home;
    WriteSettings(home, server.url("/feed.xml"));
    SetPortalDown(server, routes, true);
    Saver saver(o.saver, display.name(), home.path());
    Run run;
    if (!saver.start(run))
        return 1;
    QList<qint64> asked;
    int seen = 0;
    qint64 backAt = 0;
    const qint64 giveUp = run.startMs + (o.outageSeconds + 300) * 1000LL;
    while (!run.marks.contains("first-news") && QDateTime::currentMSecsSinceEpoch() < giveUp) {
        saver.waitFor(run, "first-news", 100);
        const int now = server.requestCount("/feed.xml");
        for (; seen < now; ++seen)
            asked << QDateTime::currentMSecsSinceEpoch() - run.startMs;
        if (!backAt && QDateTime::currentMSecsSinceEpoch() - run.startMs >= o.outageSeconds * 1000LL) {
            SetPortalDown(server, routes, false);
            backAt = QDateTime::currentMSecsSinceEpoch();
        }
    }
    QString times;
    for (const qint64 t : asked)
        times += QStringLiteral(" %1").arg(double(t) / 1000.0, 0, 'f', 1);
    std::printf("feed asked for at (s after the start):%s\n", qPrintable(times));
    if (!run.marks.contains("first-news")) {
        std::printf("portal back at %.1f s: no news within 300 s\n", double(backAt - run.startMs) / 1000.0);
        return 1;
    }
    std::printf("portal back at %.1f s; first card of news %.1f s after it\n", double(backAt - run.startMs) / 1000.0,
                double(run.marks["first-news"] - backAt) / 1000.0);
    return 0;
}

// One hostile row: what the server holds and the address the saver is given.
struct HostileRow {
    QString name;
    std::function<QString(vs::test::TestHttpServer&)> serve;
};

QList<HostileRow> HostileRows(bool atCap)
{
    constexpr qsizetype kBytes = 16 * 1024 * 1024 - 4096;
    QList<HostileRow> rows;
    for (const vs::test::HostileFeed& h : vs::test::HostileFeeds()) {
        const qsizetype bytes = atCap || h.seenBytes == 0 ? kBytes : h.seenBytes;
        rows.append({h.name, [build = h.build, bytes](vs::test::TestHttpServer& server) {
                         server.setRoute("/feed.xml", vs::test::Route::ok(build(bytes), "application/rss+xml"));
                         return server.url("/feed.xml");
                     }});
    }
    // A site's address, its page announcing a feed of one item.
    for (const vs::test::HostilePage& h : vs::test::HostilePages()) {
        if (!h.feedFound)
            continue;
        rows.append({QStringLiteral("page %1").arg(h.name), [build = h.build](vs::test::TestHttpServer& server) {
                         server.setRoute("/", vs::test::Route::ok(build(kBytes), "text/html; charset=utf-8"));
                         server.setRoute("/feed.xml", vs::test::Route::ok(vs::test::FeedAround({}, vs::test::Item({})),
                                                                          "application/rss+xml"));
                         return server.url("/");
                     }});
    }
    // A feed of 30 items, each with a picture of its own address and the same bytes.
    for (const auto& table : {vs::test::HostilePngs(), vs::test::HostileGifs(), vs::test::HostileBmps()}) {
        for (const vs::test::HostilePicture& p : table) {
            const QByteArray name(p.name);
            if (!name.contains("unpacks") && !name.contains("standing-still-16m"))
                continue;
            rows.append({QStringLiteral("30 x %1").arg(p.name), [bytes = p.bytes](vs::test::TestHttpServer& server) {
                             QByteArray items;
                             for (int i = 1; i <= 30; ++i) {
                                 const QByteArray n = QByteArray::number(i);
                                 items += "<item><title>Novica " + n + "</title><link>/" + n + "</link>"
                                          "<enclosure url=\"/p/" + n + "\" type=\"image/jpeg\"/></item>\n";
                                 server.setRoute("/p/" + n, vs::test::Route::ok(bytes, "image/jpeg"));
                             }
                             server.setRoute("/feed.xml", vs::test::Route::ok("<rss version=\"2.0\"><channel><title>K</title>"
                                                                              + items + "</channel></rss>",
                                                                              "application/rss+xml"));
                             return server.url("/feed.xml");
                         }});
        }
    }
    return rows;
}

int Hostile(const Options& o)
{
    vs::e2e::VirtualDisplay display(QSize(1920, 1080));
    if (!display.isRunning())
        return 1;
    std::printf("%-44s %14s %12s %12s %12s\n", "row (16 MiB, or 30 pictures)", "first card ms", "CPU by then",
                "refresh ms", "peak RSS");
    for (const HostileRow& row : HostileRows(o.atCap)) {
        if (o.hostile != "all" && !row.name.contains(o.hostile))
            continue;
        vs::test::TestHttpServer server;
        if (!server.start())
            return 1;
        QTemporaryDir home;
        WriteSettings(home, row.serve(server));
        Saver saver(o.saver, display.name(), home.path());
        Run run;
        if (!saver.start(run))
            return 1;
        const bool card = saver.waitFor(run, "first-card", o.hostileSeconds * 1000);
        const double cpu = vs::e2e::cpuSeconds(saver.pid());
        const bool ended = card && saver.waitFor(run, "refresh-end", o.hostileSeconds * 1000);
        const QByteArray never = "> " + QByteArray::number(o.hostileSeconds * 1000);
        std::printf("%-44s %14s %11.2fs %12s %12s\n", qPrintable(row.name),
                    card ? QByteArray::number(run.marks["first-card"] - run.startMs).constData() : never.constData(),
                    cpu,
                    ended ? QByteArray::number(run.marks["refresh-end"] - run.marks["refresh-start"]).constData()
                          : never.constData(),
                    StatusLine(saver.pid(), "VmHWM:").constData());
        std::fflush(stdout);
    }
    return 0;
}

// The first card of each format, the runs of the three taking turns.
int Formats(const Options& o, vs::test::TestHttpServer& server)
{
    const QString base = server.url("");
    const std::pair<const char*, std::pair<QByteArray, QByteArray>> formats[] = {
        {"RSS 2.0", {Feed(base, o.items), "application/rss+xml"}},
        {"Atom 0.3", {Atom03Feed(base, o.items), "application/atom+xml"}},
        {"JSON Feed 1.1", {JsonFeed(base, o.items), "application/feed+json"}},
    };
    vs::e2e::VirtualDisplay display(QSize(1920, 1080));
    if (!display.isRunning()) {
        std::fprintf(stderr, "no virtual display: %s\n", qPrintable(display.startError()));
        return 1;
    }
    QList<QList<qint64>> cards(3);
    for (int r = 0; r < o.runs; ++r) {
        for (int f = 0; f < 3; ++f) {
            const QString path = QStringLiteral("/feed%1").arg(f);
            server.setRoute(path, vs::test::Route::ok(formats[f].second.first, formats[f].second.second));
            QTemporaryDir home;
            WriteSettings(home, server.url(path));
            Saver saver(o.saver, display.name(), home.path());
            Run run;
            if (!saver.start(run) || !saver.waitFor(run, "first-card", 60000)) {
                std::fprintf(stderr, "%s, run %d: no first card\n", formats[f].first, r + 1);
                return 1;
            }
            cards[f] << run.marks["first-card"] - run.startMs;
        }
    }
    std::printf("%-16s %10s %12s %14s   first card ms of each run\n", "format", "bytes", "median ms", "vs RSS 2.0");
    qint64 rssMedian = 0;
    for (int f = 0; f < 3; ++f) {
        QList<qint64> sorted = cards[f];
        std::sort(sorted.begin(), sorted.end());
        const qint64 median = sorted[sorted.size() / 2];
        if (f == 0)
            rssMedian = median;
        QString each;
        for (const qint64 ms : cards[f])
            each += QStringLiteral(" %1").arg(ms);
        std::printf("%-16s %10lld %12lld %13.2fx  %s\n", formats[f].first,
                    static_cast<long long>(formats[f].second.first.size()), static_cast<long long>(median),
                    rssMedian > 0 ? double(median) / double(rssMedian) : 0.0, qPrintable(each));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const Options o = Parse(app.arguments());
    if (o.saver.isEmpty()) {
        std::fprintf(stderr, "usage: %s --saver PATH [--items N] [--latency-ms N] [--runs N] [--idle-seconds N] "
                     "[--hostile all|NAME] [--formats]\n", argv[0]);
        return 2;
    }
    if (!o.hostile.isEmpty())
        return Hostile(o);

    vs::test::TestHttpServer server;
    if (!server.start())
        return 1;
    QList<QByteArray> photos;
    for (int k = 0; k < 8; ++k)
        photos << PhotoJpeg(k + 1, o.quality);
    qint64 bytes = 0;
    QHash<QString, qint64> bodyBytes;
    QHash<QString, vs::test::Route> routes;
    // As a portal's static files: validators, and fresh for an hour.
    for (int i = 1; i <= o.items; ++i) {
        vs::test::Route r = vs::test::Route::ok(photos[i % photos.size()], "image/jpeg");
        r.delayMs = o.latencyMs;
        r.etag = "\"p" + QByteArray::number(i) + "\"";
        r.headers.push_back({"Cache-Control", "max-age=3600"});
        bytes += r.body.size();
        bodyBytes.insert(QStringLiteral("/p/%1.jpg").arg(i), r.body.size());
        server.setRoute(QStringLiteral("/p/%1.jpg").arg(i), r);
        routes.insert(QStringLiteral("/p/%1.jpg").arg(i), r);
    }
    if (o.formats) {
        std::printf("feed: %d items, pictures 1920x1080 JPEG, %.0f kB on average; %d runs of each format\n", o.items,
                    double(bytes) / o.items / 1024.0, o.runs);
        return Formats(o, server);
    }
    vs::test::Route feed = vs::test::Route::ok(Feed(server.url(""), o.items), "application/rss+xml");
    feed.delayMs = o.latencyMs;
    feed.etag = "\"feed\"";
    bodyBytes.insert("/feed.xml", feed.body.size());
    server.setRoute("/feed.xml", feed);
    routes.insert("/feed.xml", feed);
    if (o.secondStart || o.offlineStart)
        return SecondStarts(o, server, bodyBytes, routes);
    if (o.outageSeconds > 0)
        return Outage(o, server, routes);
    std::printf("feed: %d items, pictures 1920x1080 JPEG, %.0f kB on average; added latency %d ms per request\n",
                o.items, double(bytes) / o.items / 1024.0, o.latencyMs);

    vs::e2e::VirtualDisplay display(QSize(1920, 1080));
    if (!display.isRunning()) {
        std::fprintf(stderr, "no virtual display: %s\n", qPrintable(display.startError()));
        return 1;
    }

    QList<qint64> firstCard;
    for (int r = 0; r < o.runs; ++r) {
        QTemporaryDir home;
        WriteSettings(home, server.url("/feed.xml"));

        const int before = server.requests().size();
        Saver saver(o.saver, display.name(), home.path());
        Run run;
        if (!saver.start(run) || !saver.waitFor(run, "first-card", 60000)) {
            std::fprintf(stderr, "run %d: no first card\n", r + 1);
            return 1;
        }
        const double cpu = vs::e2e::cpuSeconds(saver.pid());
        const qint64 card = run.marks["first-card"] - run.startMs;
        saver.waitFor(run, "refresh-end", 120000);
        firstCard << card;
        std::printf("run %d: first card %lld ms (refresh starts %lld ms, takes %lld ms); saver CPU by then %.2f s; "
                    "first change %lld ms; %d requests\n", r + 1, (long long)card, (long long)(run.marks["refresh-start"] - run.startMs),
                    (long long)(run.marks["refresh-end"] - run.marks["refresh-start"]), cpu,
                    (long long)(run.marks["first-change"] - run.startMs),
                    int(server.requests().size() - before));
        std::fflush(stdout);

        if (r == o.runs - 1 && o.idleSeconds > 0) {
            // The hint bar fades for 16.4 s after the window opens.
            const qint64 quietAt = run.startMs + 20000;
            QThread::msleep(ulong(std::max<qint64>(0, quietAt - QDateTime::currentMSecsSinceEpoch())));
            const double cpu0 = vs::e2e::cpuSeconds(saver.pid());
            QThread::sleep(ulong(o.idleSeconds));
            const double cpu1 = vs::e2e::cpuSeconds(saver.pid());
            std::printf("slideshow CPU over %d s after the hint bar: %.2f s = %.3f %% of one core\n", o.idleSeconds,
                        cpu1 - cpu0, (cpu1 - cpu0) / o.idleSeconds * 100.0);
            std::printf("peak resident memory (VmHWM): %s; now (VmRSS): %s\n",
                        StatusLine(saver.pid(), "VmHWM:").constData(), StatusLine(saver.pid(), "VmRSS:").constData());
        }
    }
    std::sort(firstCard.begin(), firstCard.end());
    std::printf("first card, median of %d: %lld ms\n", int(firstCard.size()), (long long)firstCard[firstCard.size() / 2]);
    return 0;
}
