// What a site's address may give instead of a feed, read as the finder reads
// it: any bytes are a page whose announced feeds are web addresses, each
// once and no more than the bound, and any bytes have an overview without
// controls in its title.
#include "feed/limits.h"
#include "feed/read/announced_feeds.h"
#include "feed/read/feed_overview.h"
#include "fuzz_check.h"

#include <QSet>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)vs::IsHtmlPage(bytes, {});

    const QList<QUrl> feeds = vs::AnnouncedFeeds(bytes, "text/html", QUrl("https://www.primer.si/a/b.html"));
    FUZZ_CHECK(feeds.size() <= vs::limits::kMaxAnnouncedFeeds);
    FUZZ_CHECK(QSet<QUrl>(feeds.begin(), feeds.end()).size() == feeds.size());
    for (const QUrl& url : feeds)
        FUZZ_CHECK(url.isValid() && !url.host().isEmpty() &&
                   (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")));

    const vs::FeedOverview overview = vs::OverviewOf(bytes);
    FUZZ_CHECK(overview.items >= 0);
    FUZZ_CHECK(overview.isFeed || (overview.items == 0 && overview.title.isEmpty()));
    for (const QChar c : overview.title)
        FUZZ_CHECK(c.category() != QChar::Other_Control || c == u'\n');
    return 0;
}
