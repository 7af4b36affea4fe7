#pragma once

// The XML layer of a field as written: what a feed's own syntax wraps
// around its text (CDATA sections, the five XML entities, character
// references), read the same way by what a card shows of the field and by
// where the record cuts it.

#include <QList>
#include <QString>
#include <QStringView>

namespace vs {

inline constexpr QStringView kCdataOpen = u"<![CDATA[";
inline constexpr QStringView kCdataClose = u"]]>";

// The longest reference decoded: "&#x10FFFF;" and the five XML names fit.
inline constexpr qsizetype kLongestReference = 10;

// 0 to base - 1, or -1 for anything that is not such a digit.
int DigitValue(QChar c, int base);

// The text without its CDATA markers, and outside CDATA the five XML
// entities and character references decoded; anything else after '&' (a
// stray '&', an HTML name) stays as written for the HTML layer.
QString DecodeXmlLayer(const QString& text);

// One character of what DecodeXmlLayer gives, with the place in the text
// as written where the characters it comes from start.
struct Decoded {
    char16_t c;
    qsizetype from;
};

// DecodeXmlLayer's walk, keeping where each character came from, for the
// characters that start at or before `last`.
QList<Decoded> DecodedWithPlaces(QStringView text, qsizetype last);

}  // namespace vs
