// A feed as the refresh cycle sees it: bytes decoded, cut at "<item>", each
// item parsed into the record and packed. Whatever the feed holds, the record
// keeps its layout, every character and whole surrogate pairs, and the packed
// form survives a round trip. Every fourth input also goes the whole way of
// the refresh's reader (decoding by label, JSON Feed, marks, items left out):
// one item read for each segment the slideshow counts, its date shown as
// written or in the card's form. The first items' lenient copies must read
// to their end.
#include "feed/limits.h"
#include "feed/read/feed_date.h"
#include "feed/read/lenient_xml.h"
#include "feed/read/news_record.h"
#include "feed/read/parse_item.h"
#include "feed/read/feed_items.h"
#include "feed/read/text_scan.h"
#include "feed/read/win1250.h"
#include "fuzz_check.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

bool hasWidths(const vs::NewsRecord& r)
{
    return r.Title().size() == vs::NewsRecord::kTitle &&
           r.PubDate().size() == vs::NewsRecord::kPubDate &&
           r.ItemLink().size() == vs::NewsRecord::kItemLink &&
           r.ImageUrl().size() == vs::NewsRecord::kImageUrl &&
           r.Description().size() == vs::NewsRecord::kDescription;
}

QString fields(const vs::NewsRecord& r)
{
    return r.Title() + r.PubDate() + r.ItemLink() + r.ImageUrl() + r.Description();
}

// How much of a text UnpackRecord copies: at most 4200, never half a pair.
qsizetype copied(const QString& t)
{
    qsizetype n = std::min<qsizetype>(t.size(), vs::NewsRecord::kPacked);
    if (n < t.size() && t[n - 1].isHighSurrogate() && t[n].isLowSurrogate())
        --n;
    return n;
}

void checkPacking(const QString& segment, vs::NewsRecord& record)
{
    const QString packed = vs::PackRecord(record);
    FUZZ_CHECK(packed.size() == vs::NewsRecord::kPacked);
    FUZZ_CHECK(hasWidths(record));
    // The record holds what was stored, and storing again changes nothing.
    FUZZ_CHECK(fields(record) == packed);
    // The feed text holds no lone surrogate, and no cut made one.
    FUZZ_CHECK(packed.isValidUtf16());
    FUZZ_CHECK(vs::PackRecord(record) == packed);

    vs::NewsRecord fresh;
    vs::UnpackRecord(fresh, packed);
    FUZZ_CHECK(vs::PackRecord(fresh) == packed);

    // A partial text replaces exactly its own length of the layout.
    const QString partial = segment.left(segment.size() % (vs::NewsRecord::kPacked + 50));
    vs::UnpackRecord(fresh, partial);
    const qsizetype used = copied(partial);
    FUZZ_CHECK(hasWidths(fresh));
    FUZZ_CHECK(vs::PackRecord(fresh) == partial.left(used) + packed.mid(used));
}

// The lenient copy is the text character for character, and the XML
// reader reads it to its end: at most the text runs out inside an element.
void checkReadable(const QString& segment)
{
    const QString item = QLatin1Char('<') + segment;
    const vs::LenientXml xml = vs::ReadableXml(item, vs::limits::kMaxItemDepth);
    FUZZ_CHECK(xml.text.size() == item.size());
    QXmlStreamReader reader(xml.text);
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd())
        reader.readNext();
    FUZZ_CHECK(!reader.hasError() || reader.error() == QXmlStreamReader::PrematureEndOfDocumentError);
}

// "Torek, 14 Okt 2008", with "10:00:00" and "+0200" or without.
bool isCardDate(const QString& shown)
{
    static const QRegularExpression form(QString::fromUtf8(
        "^(Ponedeljek|Torek|Sreda|Četrtek|Petek|Sobota|Nedelja), \\d\\d (Jan|Feb|Mar|Apr|May|Jun|Jul|Avg|Sep|Okt|Nov|Dec) "
        "\\d{4}( \\d\\d:\\d\\d:\\d\\d( [+-]\\d{4})?)?$"));
    return form.match(shown).hasMatch();
}

void checkTakeIn(const QByteArray& bytes)
{
    int segments = -1;
    int items = 0;
    // Every other input as a feed that is not the portal's, whose undeclared
    // encoding is detected.
    const QUrl address(bytes.size() > 1 && (bytes[1] & 1) ? QStringLiteral("http://other.test/feed.xml")
                                                           : QStringLiteral("http://portal.test/feed.xml"));
    vs::ReadFeedItems(
        vs::FeedTextOf(bytes, {}, nullptr, address), address, [&](int n) { segments = n; },
        [&](vs::PreparedItem&& item) {
            FUZZ_CHECK(item.packed.size() == vs::NewsRecord::kPacked);
            // As the card shows the date: as written, or read into the card's form.
            const QString shown = vs::CardDate(item.card.date);
            FUZZ_CHECK(shown == item.card.date || isCardDate(shown));
            ++items;
        });
    FUZZ_CHECK(segments < 2 ? items == 0 : items == segments - 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    if (size > 0 && (data[0] & 3) == 2) {
        checkTakeIn(bytes);
        return 0;
    }
    // An odd first byte reads the input as UTF-8, to put characters outside
    // the code page, and pairs, in the record; packing must keep them all.
    const bool utf8 = size > 0 && (data[0] & 1);
    const QString feed = utf8 ? QString::fromUtf8(bytes) : vs::DecodeWin1250(bytes);
    const vs::Segments items(feed, QStringLiteral("<item>"));
    // One record for the whole feed, as in the program: each parse overwrites it.
    // Packing costs most under the sanitizers, so only the first items are packed.
    vs::NewsRecord record;
    const int last = std::min(items.count(), 16);
    for (int i = 1; i <= last; ++i) {
        const QString segment = items.at(i);
        vs::ParseItem(segment, record);
        FUZZ_CHECK(hasWidths(record));
        if (i <= 3) {
            checkPacking(segment, record);
            checkReadable(segment);
        }
    }
    return 0;
}
