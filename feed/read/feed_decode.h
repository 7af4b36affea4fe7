#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace vs {

// The feed's bytes as text, by what the feed says of itself: a byte-order
// mark, else the charset of the HTTP Content-Type, else the XML declaration.
// Labels are read as browsers read them ("iso-8859-1" is windows-1252).
// Labels feeds get wrong are corrected: UTF-16 on bytes that are plainly not
// (no NUL among the first) counts as no label; UTF-8 under a single-byte
// label is UTF-8, decided for the whole and, when the whole is not UTF-8,
// for the header and each item on its own. Nothing declared: UTF-16 by its NULs, UTF-8 when the bytes are UTF-8 (a
// character cut in half here and there aside), else for the portal's own
// feeds (IsPortalAddress) Windows-1250 with the four Slovene letters an
// ISO-8859-2 text gets wrong repaired, and for any other feed the encoding
// ICU's detection finds, weighed with the language the feed gives itself.
// Bad byte sequences become U+FFFD; never fails; linear in the bytes.
QString DecodeFeed(const QByteArray& bytes, const QByteArray& contentType = {}, const QUrl& feedAddress = {});

// Whether a feed is the portal's own: its address is on PortalHost, or is
// not known (the design's reading, which knows no other feed).
bool IsPortalAddress(const QUrl& address);

// Windows-1250, then ą ľ ® © to š ž Ž Š: with these an ISO-8859-2 text
// read as Windows-1250 has every Slovene letter right.
QString DecodeWin1250Repaired(const QByteArray& bytes);

}  // namespace vs
