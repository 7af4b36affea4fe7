#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace vs::ini {

// INI text kept as raw lines so that an edit touches one line only.
// Lines carry no line break; the file's breaks are restored on output.
struct Lines {
    QList<QByteArray> lines;
    QByteArray eol = "\n";
    bool finalEol = true;
};

Lines split(const QByteArray& text);
QByteArray join(const Lines& lines);

std::optional<QString> value(const Lines& lines, const QByteArray& section, const QByteArray& key);
void setValue(Lines& lines, const QByteArray& section, const QByteArray& key, const QString& value);

// A value as it appears after "key=", and back.
QByteArray encodeValue(const QString& value);
QString decodeValue(const QByteArray& raw);

}  // namespace vs::ini
