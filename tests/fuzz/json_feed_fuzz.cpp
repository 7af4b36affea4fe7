// A JSON Feed as the saver reads it: any bytes give no JSON Feed or an RSS
// text of at most the items' bound, and the same feed cut short anywhere gives
// the items the whole one begins with, for the reader never goes back over
// what it read. The first byte chooses where it is cut.
#include "feed/limits.h"
#include "feed/read/json_feed.h"
#include "feed/read/text_scan.h"
#include "fuzz_check.h"

namespace {

// The items of the text, between the feed's title line and its end.
QStringView itemsOf(const QString& text)
{
    const qsizetype from = text.indexOf(QStringLiteral("</title>\n"));
    FUZZ_CHECK(from >= 0 && text.endsWith(QStringLiteral("</channel></rss>\n")));
    return QStringView(text).sliced(from + 9).chopped(17);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // Served as a JSON Feed, so an object with items is one without a version.
    const QByteArray type = "application/feed+json";
    const std::optional<QString> whole = vs::JsonFeedText(bytes, type);
    if (!whole)
        return 0;
    FUZZ_CHECK(vs::SegmentCount(*whole, QStringLiteral("<item>")) <= vs::limits::kMaxItems + 1);
    const qsizetype cut = size > 0 ? qsizetype(data[0]) % qsizetype(size) : 0;
    const std::optional<QString> part = vs::JsonFeedText(bytes.left(cut), type);
    if (part)
        FUZZ_CHECK(itemsOf(*whole).startsWith(itemsOf(*part)));
    return 0;
}
