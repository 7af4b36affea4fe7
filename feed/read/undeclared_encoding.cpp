#include "feed/read/undeclared_encoding.h"

#include "feed/limits.h"
#include "feed/read/encoding_labels.h"

#include <QList>

#include <unicode/ucsdet.h>

#include <algorithm>
#include <optional>

namespace vs {

namespace {

// The language a feed gives itself near its start: <language>, <dc:language>
// or the root's xml:lang, lower case; empty when it gives none.
QByteArray declaredLanguage(QByteArrayView bytes)
{
    const QByteArrayView head = bytes.first(std::min(bytes.size(), limits::kEncodingDetectionBytes));
    for (const QByteArrayView open : {QByteArrayView("<language>"), QByteArrayView("<dc:language>")}) {
        const qsizetype at = head.indexOf(open);
        const qsizetype end = at < 0 ? -1 : head.indexOf('<', at + open.size());
        if (end >= 0)
            return head.sliced(at + open.size(), end - at - open.size()).trimmed().toByteArray().toLower();
    }
    const qsizetype at = head.indexOf("xml:lang=");
    if (at >= 0 && at + 10 < head.size()) {
        const qsizetype close = head.indexOf(head[at + 9], at + 10);
        if (close > 0)
            return head.sliced(at + 10, close - at - 10).trimmed().toByteArray().toLower();
    }
    return {};
}

// The encodings a language was written in before UTF-8, the usual first,
// under the names the decoder knows them by (EncodingForLabel's).
struct LanguageEncodings {
    const char* languages;  // primary subtags, blank separated
    const char* encodings;
};

constexpr LanguageEncodings kLanguageEncodings[] = {
    {"af br ca cy da de en es eu fi fo fr ga gd gl id is it lb ms nl nb nn no oc pt sq sv sw wa",
     "windows-1252 ISO-8859-15"},
    {"bs cs hr hu pl ro sk sl", "windows-1250 ISO-8859-2 ISO-8859-16"},
    {"be bg kk mk ru sr uk", "windows-1251 KOI8-R KOI8-U ISO-8859-5 IBM866"},
    {"el", "windows-1253 ISO-8859-7"},
    {"az ku tr", "windows-1254"},
    {"he yi", "windows-1255 ISO-8859-8"},
    {"ar fa ur", "windows-1256 ISO-8859-6"},
    {"et lt lv", "windows-1257 ISO-8859-13 ISO-8859-4"},
    {"vi", "windows-1258"},
    {"th", "windows-874"},
    {"ja", "windows-31j EUC-JP ISO-2022-JP"},
    {"ko", "windows-949 ISO-2022-KR"},
    {"zh", "GB18030 Big5-HKSCS"},
};

QList<QByteArray> encodingsOfLanguage(const QByteArray& language)
{
    const QByteArray primary = language.left(language.indexOf('-') < 0 ? language.indexOf('_') : language.indexOf('-'));
    const QByteArray tag = primary.isEmpty() ? language : primary;
    for (const LanguageEncodings& l : kLanguageEncodings) {
        if (!QByteArray(l.languages).split(' ').contains(tag))
            continue;
        QList<QByteArray> encodings = QByteArray(l.encodings).split(' ');
        // Chinese as written in Taiwan and Hong Kong is Big5.
        if (tag == "zh" && (language.contains("tw") || language.contains("hk") || language.contains("hant")))
            std::reverse(encodings.begin(), encodings.end());
        return encodings;
    }
    return {};
}

struct Guess {
    QByteArray encoding;  // as the decoder knows it
    int confidence;       // 0 to 100
};

// ICU's confidence from which its first guess stands without the feed's
// language: its Latin-1 and Central European guesses on a few kilobytes of
// real text come at 30 to 60, on text too short to tell at 10 or below.
constexpr int kFairlySure = 20;

// ICU's guesses, likeliest first: only the 8-bit and multi-byte encodings,
// as a feed of UTF-8 or UTF-16 has been recognised before this is asked.
QList<Guess> detectedEncodings(QByteArrayView bytes)
{
    UErrorCode status = U_ZERO_ERROR;
    UCharsetDetector* detector = ucsdet_open(&status);
    QList<Guess> guesses;
    if (U_FAILURE(status))
        return guesses;
    // Markup tells nothing of the text's encoding.
    ucsdet_enableInputFilter(detector, true);
    const QByteArrayView sample = bytes.first(std::min(bytes.size(), limits::kEncodingDetectionBytes));
    ucsdet_setText(detector, sample.data(), int32_t(sample.size()), &status);
    int32_t found = 0;
    const UCharsetMatch** matches = U_SUCCESS(status) ? ucsdet_detectAll(detector, &found, &status) : nullptr;
    for (int32_t i = 0; matches && i < found; ++i) {
        const char* name = ucsdet_getName(matches[i], &status);
        const QByteArray encoding = U_SUCCESS(status) && name ? EncodingForLabel(name) : QByteArray();
        const std::optional<EncodingKind> kind = KindOfEncoding(encoding);
        if (kind == EncodingKind::SingleByte || kind == EncodingKind::MultiByte)
            guesses.append({encoding, ucsdet_getConfidence(matches[i], &status)});
    }
    ucsdet_close(detector);
    return guesses;
}

}  // namespace

QByteArray UndeclaredEncoding(QByteArrayView bytes)
{
    const QList<QByteArray> ofLanguage = encodingsOfLanguage(declaredLanguage(bytes));
    const QList<Guess> guesses = detectedEncodings(bytes);
    for (const Guess& g : guesses)
        if (ofLanguage.contains(g.encoding))
            return g.encoding;
    if (!ofLanguage.isEmpty())
        return ofLanguage.first();
    if (!guesses.isEmpty() && guesses.first().confidence >= kFairlySure)
        return guesses.first().encoding;
    return {};
}

}  // namespace vs
