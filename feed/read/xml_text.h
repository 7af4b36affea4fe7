#pragma once

// What a text written in a feed's XML says once its CDATA markers and
// references are read, and the addresses written so: the one an ImageUrl
// field asks for, and one resolved against the base where it stands.

#include <QString>
#include <QUrl>

namespace vs {

// A text as written without its CDATA markers and with the XML entities
// and character references decoded: what an address written in a feed says.
QString UnescapedXml(const QString& asWritten);

// The address an ImageUrl field asks to fetch.
QString PictureAddress(const QString& imageUrl);

// `address` as written, resolved against `base` when it is relative (a
// protocol-relative "//host/a.jpg" takes the base's scheme); an absolute
// one, or any without a base, comes back exactly as written.
QString ResolvedAddress(const QString& address, const QUrl& base);

}  // namespace vs
