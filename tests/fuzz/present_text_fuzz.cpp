// What a card shows of any field a feed can hold: the HTML parser runs on
// text from the network, so no input may crash it, and whatever it gives
// back is text the card can show: no controls but line breaks, no run of
// white space, nothing at either end, no half of a surrogate pair. The
// same of a field cut to fit its record (CutAtText).
#include "feed/read/cut_at_text.h"
#include "feed/read/present_text.h"
#include "fuzz_check.h"

namespace {

bool isShowable(const QString& shown)
{
    if (!shown.isValidUtf16())
        return false;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QChar c = shown[i];
        if (c.category() == QChar::Other_Control && c != u'\n')
            return false;
        if (c.isSpace() && (i == 0 || i + 1 == shown.size() || shown[i - 1].isSpace()))
            return false;
        if (c.isSpace() && c != u' ' && c != u'\n')
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString asWritten =
        QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    FUZZ_CHECK(isShowable(vs::PresentText(asWritten)));

    // A field cut to its record's width is a start of the text, within the
    // width, cut once and for all, and never half of a pair.
    const qsizetype width = size > 0 ? data[0] % 96 : 0;
    const QString kept = vs::CutAtText(asWritten, width);
    FUZZ_CHECK(asWritten.startsWith(kept));
    FUZZ_CHECK(asWritten.size() <= width ? kept == asWritten : kept.size() <= width);
    FUZZ_CHECK(kept.isValidUtf16());
    FUZZ_CHECK(vs::CutAtText(kept, width) == kept);
    FUZZ_CHECK(isShowable(vs::PresentText(kept)));

    const QString link = vs::PresentLink(asWritten);
    FUZZ_CHECK(link == link.trimmed());
    // Nothing to decode: the address is the text, trimmed.
    if (!asWritten.contains(u'&') && !asWritten.contains(QStringLiteral("<![CDATA[")))
        FUZZ_CHECK(link == asWritten.trimmed());
    return 0;
}
