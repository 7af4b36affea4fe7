#pragma once

#include <QByteArray>
#include <QString>

namespace vs {

// The feed's bytes as text, by what the feed says of itself: a byte-order
// mark, else the charset of the HTTP Content-Type, else the XML declaration.
// Labels are read as browsers read them ("iso-8859-1" is windows-1252).
// Nothing declared: UTF-8 when the bytes are valid UTF-8, else Windows-1250
// with the four Slovene letters an ISO-8859-2 text gets wrong repaired.
// Bad byte sequences become U+FFFD; never fails.
QString DecodeFeed(const QByteArray& bytes, const QByteArray& contentType = {});

// The encoding a label names, as the decoder understands it ("windows-1252"
// for "latin1"); empty for a label it does not know.
QByteArray EncodingForLabel(const QByteArray& label);

// Windows-1250, then ą ľ ® © to š ž Ž Š: with these an ISO-8859-2 text
// read as Windows-1250 has every Slovene letter right.
QString DecodeWin1250Repaired(const QByteArray& bytes);

}  // namespace vs
