// What taking a feed of 10 000 items in costs: the bytes handed to the
// refresh cycle until its last record is stored (decoding, cutting, reading
// every item, packing), pictures asked for and refused at once without the
// network. Once for the portal's format (ISO-8859-2, CDATA descriptions,
// enclosures) and once for the same items as Atom with HTML descriptions.
// Prints the median of several runs, and the share of it spent in the item
// reader alone. Then, for feeds as large as a download may be (or, for a
// shape first seen smaller, at that size unless --at-cap) and built to
// exhaust a reader, what the reader's worker spends on each and the longest
// time the window's thread went without running its events meanwhile (a key
// waits at most that long). Prints figures; not a test.
//
//   take_in_bench [--runs 7] [--hostile-only | --take-in-only] [--at-cap]
#include "bench_refresh.h"
#include "event_wait.h"
#include "hostile_feeds.h"
#include "process_memory.h"
#include "test_platform.h"

#include "feed/read/feed_items.h"
#include "feed/read/parse_item.h"
#include "feed/refresh_feed.h"
#include "feed/refresh_view.h"
#include "feed/saver_state.h"
#include "feed/read/text_scan.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using bench::NoView;

constexpr int kItems = 10000;

// Both feeds carry this same HTML, so they differ in format and escaping but not in content.
QByteArray Description(int n)
{
    return "<p>Vlada je na seji obravnavala predlog zakona " + QByteArray::number(n) +
           " in ga <b>poslala</b> v obravnavo <a href=\"http://portal.test/z\">zboru</a>.</p>"
           "<p>Razprava bo prihodnji teden.</p>";
}

QByteArray PortalFeed()
{
    QByteArray feed = "<?xml version=\"1.0\" encoding=\"iso-8859-2\"?>\n<rss version=\"2.0\"><channel>\n"
                      "<title>Novice</title>\n";
    for (int i = 0; i < kItems; ++i) {
        const QByteArray n = QByteArray::number(i);
        // The title has bytes above 0x7F in the encoding the XML declaration names, so the
        // decoding has real work to do in each item.
        feed += "<item>\n<title>Novica \xE8\xB9\xBE " + n + "</title>\n<link>http://portal.test/" + n + "</link>\n"
                "<description><![CDATA[" + Description(i) + "]]></description>\n"
                "<pubDate>Tue, 14 Oct 2008 10:00:00 +0200</pubDate>\n"
                "<enclosure url=\"http://portal.test/p/" + n + ".jpg\" length=\"1\" type=\"image/jpeg\" />\n"
                "</item>\n";
    }
    return feed + "</channel></rss>\n";
}

// The same items as entries: the title is in UTF-8, the HTML is escaped instead of wrapped in
// CDATA, and the addresses are relative to the feed's.
QByteArray AtomFeed()
{
    QByteArray feed = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<feed xmlns=\"http://www.w3.org/2005/Atom\">\n"
                      "<title>Novice</title>\n";
    for (int i = 0; i < kItems; ++i) {
        const QByteArray n = QByteArray::number(i);
        QByteArray html = Description(i);
        // The ampersand goes first. Done last, it would turn the "&lt;" just made into "&amp;lt;".
        html.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;");
        feed += "<entry>\n<title type=\"html\">Novica \xC4\x8D\xC5\xA1\xC5\xBE " + n + "</title>\n"
                "<link rel=\"alternate\" type=\"text/html\" href=\"/" + n + "\"/>\n"
                "<published>2008-10-14T10:00:00+02:00</published>\n"
                "<summary type=\"html\">" + html + "</summary>\n"
                "<link rel=\"enclosure\" type=\"image/jpeg\" href=\"/p/" + n + ".jpg\"/>\n"
                "</entry>\n";
    }
    return feed + "</feed>\n";
}

// The feed from memory; every picture refused at once.
class MemoryFetcher final : public vs::Fetcher {
public:
    explicit MemoryFetcher(QByteArray feed) : feed_(std::move(feed)) {}
    bool downloadToFile(const QString& address, const QString& file) override
    {
        // Only the feed's address is answered. All others, which here are the pictures, fail
        // without a file being written.
        if (!address.endsWith(QLatin1String("feed.xml")))
            return false;
        QFile f(file);
        // A feed written only in part counts as a failed download.
        return f.open(QIODevice::WriteOnly) && f.write(feed_) == feed_.size();
    }

private:
    QByteArray feed_;
};

void ReadFeedItemsAll(const QByteArray& feed, int& items)
{
    items = 0;
    vs::ReadFeedItems(vs::FeedTextOf(feed), QUrl(QStringLiteral("http://portal.test/feed.xml")), [](int) {},
                      [&items](vs::PreparedItem&&) { ++items; });
}

// The times are medians over the runs; stored is the count from the last run, there to show that
// the items were really taken in.
struct Figures {
    double takeInMs = 0;
    double readerMs = 0;
    int stored = 0;
};

// Takes its own copy to sort, so the caller's order stays. The list must not be empty. With 7
// values it returns the fourth.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

Figures Measure(const QByteArray& feed, int runs)
{
    std::vector<double> takeIn, reader;
    Figures f;
    for (int r = 0; r < runs; ++r) {
        // State, directory and cycle are new in each run, so no run profits from items an earlier
        // one stored.
        QTemporaryDir temp;
        vs::SaverState state;
        state.TempDir = temp.path() + '/';
        state.settings.FeedUrl = QStringLiteral("http://portal.test/feed.xml");
        NoView view;
        vs::FakeClock clock;
        vs::ScriptedRandom random;
        MemoryFetcher fetcher(feed);
        vs::RefreshFeed cycle(state, view, clock, random, fetcher);
        QElapsedTimer t;
        // Starts after everything is set up; the time covers start() and the events up to the
        // cycle's end.
        t.start();
        cycle.start();
        vs::test::RunEventsUntil([&] { return !cycle.isRunning(); }, 600000);
        takeIn.push_back(double(t.nsecsElapsed()) / 1e6);
        f.stored = int(state.news.Items.size());

        // The item reader alone, over the text the cycle took in.
        const vs::Segments segments(state.news.FeedText, QStringLiteral("<item>"));
        // One record is used for all items, so the loop does not build a new one each time.
        vs::NewsRecord record;
        // Restarted after the segments were built, so the reader's figure has the lookup of each
        // segment in it but not that construction.
        t.restart();
        // Positions count from 1, and the first segment is not given to the reader.
        for (int i = 2; i <= segments.count(); ++i)
            vs::ParseItem(segments.at(i), record);
        reader.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    f.takeInMs = Median(takeIn);
    f.readerMs = Median(reader);
    return f;
}

// Ordinary items up to the download cap; the refresh keeps the first 10 000.
QByteArray OrdinaryItems(qsizetype bytes)
{
    QByteArray feed = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rss version=\"2.0\"><channel><title>T</title>\n";
    for (int i = 0; feed.size() < bytes; ++i)
        feed += "<item><title>Novica " + QByteArray::number(i) + "</title><link>http://portal.test/" +
                QByteArray::number(i) + "</link><description><![CDATA[" + Description(i) + "]]></description></item>\n";
    return feed + "</channel></rss>\n";
}

struct Stall {
    double workerMs = 0;      // the read alone, as the worker does it
    double refreshMs = 0;     // the whole refresh, pictures refused at once
    double longestGapMs = 0;  // the window's thread without running events
    qint64 peakMb = -1;   // the process's peak during the refresh ...
    qint64 addedMb = -1;  // ... and what it added to what was resident before
    int items = 0;
};

Stall MeasureStall(const QByteArray& feed)
{
    Stall s;
    QElapsedTimer t;
    t.start();
    ReadFeedItemsAll(feed, s.items);
    s.workerMs = double(t.nsecsElapsed()) / 1e6;

    QTemporaryDir temp;
    vs::SaverState state;
    state.TempDir = temp.path() + '/';
    state.settings.FeedUrl = QStringLiteral("http://portal.test/feed.xml");
    NoView view;
    vs::FakeClock clock;
    vs::ScriptedRandom random;
    MemoryFetcher fetcher(feed);
    const bool peakKnown = vs::test::ResetPeakResident();
    const qint64 before = vs::test::ResidentBytes();
    vs::RefreshFeed cycle(state, view, clock, random, fetcher);
    // A timer that wants to run every millisecond: the gaps between its
    // runs are the times the thread spent in something else.
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    beat.setInterval(1);
    QElapsedTimer sinceBeat;
    QObject::connect(&beat, &QTimer::timeout, [&] {
        s.longestGapMs = std::max(s.longestGapMs, double(sinceBeat.nsecsElapsed()) / 1e6);
        sinceBeat.restart();
    });
    QEventLoop loop;
    QObject::connect(&cycle, &vs::RefreshFeed::finished, &loop, &QEventLoop::quit);
    t.restart();
    sinceBeat.start();
    beat.start();
    cycle.start();
    loop.exec();
    beat.stop();
    s.refreshMs = double(t.nsecsElapsed()) / 1e6;
    if (peakKnown) {
        s.peakMb = vs::test::PeakResidentBytes() / (1024 * 1024);
        s.addedMb = (vs::test::PeakResidentBytes() - before) / (1024 * 1024);
    }
    return s;
}

void PrintStalls(bool atCap)
{
    // Just under the download cap, as the largest feed that can arrive, but
    // for shapes first seen smaller (unless atCap), which come at that size.
    constexpr qsizetype kCap = 16 * 1024 * 1024 - 4096;
    std::printf("\nhostile feeds: the reader's worker and the window's thread\n");
    std::printf("%-28s %10s %8s %10s %11s %15s %8s %9s\n", "feed", "bytes", "items", "worker ms", "refresh ms",
                "longest gap ms", "peak MB", "added MB");
    struct Shape {
        std::string name;
        QByteArray (*build)(qsizetype);
        qsizetype bytes;
    };
    std::vector<Shape> shapes;
    for (const vs::test::HostileFeed& h : vs::test::HostileFeeds())
        shapes.push_back({h.name, h.build, atCap || h.seenBytes == 0 ? kCap : h.seenBytes});
    shapes.push_back({"OrdinaryItems", &OrdinaryItems, kCap});
    shapes.push_back({"Portal10000Items", [](qsizetype) { return PortalFeed(); }, kCap});
    for (const Shape& shape : shapes) {
        const QByteArray feed = shape.build(shape.bytes);
        const Stall s = MeasureStall(feed);
        std::printf("%-28s %10lld %8d %10.1f %11.1f %15.1f %8lld %9lld\n", shape.name.c_str(),
                    static_cast<long long>(feed.size()), s.items, s.workerMs, s.refreshMs, s.longestGapMs,
                    static_cast<long long>(s.peakMb), static_cast<long long>(s.addedMb));
        std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int runs = 7;
    const QStringList args = app.arguments();
    if (const int at = int(args.indexOf("--runs")); at >= 0 && at + 1 < args.size())
        runs = qMax(1, args[at + 1].toInt());
    const bool atCap = args.contains("--at-cap");
    if (args.contains("--hostile-only")) {
        PrintStalls(atCap);
        return 0;
    }
    const QByteArray portal = PortalFeed();
    const QByteArray atom = AtomFeed();
    std::printf("take_in_bench: %d items, median of %d runs\n", kItems, runs);
    std::printf("%-34s %12s %14s %14s %10s\n", "feed", "bytes", "take in ms", "reader ms", "stored");
    for (const auto& [name, feed] : {std::pair{"portal (RSS 2.0, ISO-8859-2)", portal},
                                     std::pair{"Atom, HTML descriptions", atom}}) {
        const Figures f = Measure(feed, runs);
        std::printf("%-34s %12lld %14.1f %14.1f %10d\n", name, static_cast<long long>(feed.size()), f.takeInMs,
                    f.readerMs, f.stored);
    }
    if (!args.contains("--take-in-only"))
        PrintStalls(atCap);
    return 0;
}
