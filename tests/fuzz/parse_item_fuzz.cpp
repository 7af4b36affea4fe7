// A feed as the refresh cycle sees it: bytes decoded through Windows-1250, cut
// at "<item>", each item parsed into the record and packed. Whatever the feed
// holds, the record keeps its layout and the packed form survives a round trip.
#include "feed/news_record.h"
#include "feed/parse_item.h"
#include "feed/text_scan.h"
#include "feed/win1250.h"
#include "fuzz_check.h"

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

// What the code page keeps of a text.
QString throughCodePage(const QString& t) { return vs::DecodeWin1250(vs::EncodeWin1250(t)); }

void checkPacking(const QString& segment, vs::NewsRecord& record)
{
    const QString packed = vs::PackRecord(record);
    FUZZ_CHECK(packed.size() == vs::NewsRecord::kPacked);
    FUZZ_CHECK(hasWidths(record));
    // The record holds what was stored, and storing again changes nothing.
    FUZZ_CHECK(fields(record) == packed);
    FUZZ_CHECK(throughCodePage(packed) == packed);
    FUZZ_CHECK(vs::PackRecord(record) == packed);

    vs::NewsRecord fresh;
    vs::UnpackRecord(fresh, packed);
    FUZZ_CHECK(vs::PackRecord(fresh) == packed);

    // A partial text replaces exactly its own length of the layout.
    const qsizetype cut = segment.size() % (vs::NewsRecord::kPacked + 50);
    vs::UnpackRecord(fresh, segment.left(cut));
    const qsizetype used = std::min<qsizetype>(cut, vs::NewsRecord::kPacked);
    FUZZ_CHECK(hasWidths(fresh));
    FUZZ_CHECK(vs::PackRecord(fresh) == throughCodePage(segment.left(used)) + packed.mid(used));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    // The saver decodes feeds through the code page, so nothing outside it can
    // reach the record that way; an odd first byte reads the input as UTF-8 to
    // put such characters in the record, where packing must turn them to '?'.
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
        if (i <= 3)
            checkPacking(segment, record);
    }
    return 0;
}
