// Cuts synthetic feeds of 100, 1 000 and 10 000 items with the plain
// SegmentAt loop and with Segments, and prints the time per item of each.
// Segments should stay flat as the feed grows; the plain loop grows with it.
#include "feed/read/text_scan.h"

#include <QElapsedTimer>

#include <cstdio>

using vs::SegmentAt;
using vs::SegmentCount;

namespace {

QString makeFeed(int items)
{
    QString feed = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Novice</title>\n";
    for (int i = 0; i < items; ++i) {
        feed += QString("<item><title>Novica %1</title><link>http://example.si/%1</link>"
                        "<pubDate>Tue, 14 Oct 2008 10:00:00 +0200</pubDate>"
                        "<enclosure url=\"http://example.si/%1.jpg\" type=\"image/jpeg\"/>"
                        "<description><![CDATA[%2]]></description></item>\n")
                    .arg(i)
                    .arg(QString(300, QLatin1Char('x')));
    }
    return feed + "</channel></rss>";
}

volatile qsizetype sink = 0;

// The plain routine rescans from the start for every item; on big feeds only
// an even sample of positions is timed, which keeps the mean per item.
double plainNsPerItem(const QString& feed, int total)
{
    const int samples = qMin(total, 200);
    QElapsedTimer t;
    t.start();
    for (int s = 0; s < samples; ++s) {
        const int n = 1 + int(qint64(s) * total / samples);
        sink = sink + SegmentAt(feed, "<item>", n).size();
    }
    return double(t.nsecsElapsed()) / samples;
}

double segmentsNsPerItem(const QString& feed, int total)
{
    QElapsedTimer t;
    t.start();
    const vs::Segments segments(feed, "<item>");
    for (int n = 1; n <= total; ++n)
        sink = sink + segments.at(n).size();
    return double(t.nsecsElapsed()) / total;
}

}  // namespace

int main()
{
    std::printf("%8s %10s %16s %16s\n", "items", "chars", "plain us/item", "Segments us/item");
    for (int items : {100, 1000, 10000}) {
        const QString feed = makeFeed(items);
        const int total = SegmentCount(feed, "<item>");
        const double plain = plainNsPerItem(feed, total);
        const double fast = segmentsNsPerItem(feed, total);
        std::printf("%8d %10lld %16.2f %16.3f\n", items, static_cast<long long>(feed.size()),
                    plain / 1000.0, fast / 1000.0);
    }
    return 0;
}
