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

Lines Split(const QByteArray& text);
QByteArray Join(const Lines& lines);

std::optional<QString> Value(const Lines& lines, const QByteArray& section, const QByteArray& key);
void SetValue(Lines& lines, const QByteArray& section, const QByteArray& key, const QString& value);

// A value as it appears after "key=", and back.
QByteArray EncodeValue(const QString& value);
QString DecodeValue(const QByteArray& raw);

}  // namespace vs::ini
