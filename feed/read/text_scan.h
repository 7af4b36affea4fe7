#pragma once

#include <QList>
#include <QString>

namespace vs {

// Text between the first `open` and the next `close` (searched from one
// character after the start of `open`); empty when either is missing.
QString TextBetween(const QString& text, const QString& open, const QString& close);
// The n-th segment (1-based) of text cut at delim; empty when there is none.
QString SegmentAt(const QString& text, const QString& delim, double n);
// How many segments text has; 0 for a text of spaces only.
int SegmentCount(const QString& text, const QString& delim);

// Every segment of text in one pass: segments[i] == SegmentAt(text, delim, i + 1).
// Shares the text instead of copying it.
class Segments {
public:
    Segments(const QString& text, const QString& delim);
    int count() const;                // == SegmentCount(text, delim)
    QString at(double n) const;       // == SegmentAt(text, delim, n)
    QStringView view(double n) const; // the same, valid while this lives

private:
    QString work_;            // text, with delim appended unless it ends with one
    QList<qsizetype> starts_; // every delim occurrence, overlapping ones included
    int count_ = 0;
};

}  // namespace vs
