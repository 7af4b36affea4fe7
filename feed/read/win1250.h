#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

namespace vs {

// Windows-1250, one byte per character both ways; never fails.
// The five bytes the code page leaves undefined (81 83 88 90 98 hex) decode to
// the C1 control of the same number, so every byte survives a round trip.
QChar Win1250ToChar(unsigned char byte);

QString DecodeWin1250(const QByteArray& bytes);
// A character the code page lacks becomes '?'. Each UTF-16 code unit is one
// character here, so a surrogate pair becomes "??".
QByteArray EncodeWin1250(const QString& text);

}  // namespace vs
