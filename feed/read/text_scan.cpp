#include "feed/read/text_scan.h"

#include "feed/read/news_record.h"

#include <algorithm>
#include <cmath>

namespace vs {

namespace {

QString withClosingDelim(const QString& text, const QString& delim)
{
    return text.endsWith(delim) ? text : text + delim;
}

// n as a 1-based position when it is a whole number of at least 1, else 0.
qsizetype wholePosition(double n)
{
    if (!(n >= 1) || std::floor(n) != n || n > 1e15)
        return 0;
    return static_cast<qsizetype>(n);
}

// True when a delim ending inside text could run on into one appended to it:
// only then do the delims of text + delim differ from those of text alone.
bool canStraddleEnd(const QString& delim)
{
    for (qsizetype n = 1; n < delim.size(); ++n)
        if (QStringView(delim).first(n) == QStringView(delim).last(n))
            return true;
    return false;
}

bool isAllSpaces(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c == u' '; });
}

}  // namespace

QString TextBetween(const QString& text, const QString& open, const QString& close)
{
    const qsizetype p1 = text.indexOf(open);
    if (p1 < 0)
        return {};
    // The closing search starts one past the START of the opening marker.
    const qsizetype p2 = text.indexOf(close, p1 + 1);
    if (p2 < 0)
        return {};
    const qsizetype from = p1 + open.size();
    const qsizetype length = p2 - from;
    // A close marker that begins inside the open marker would need a negative length.
    if (length <= 0)
        return {};
    return text.mid(from, length);
}

int SegmentCount(const QString& text, const QString& delim)
{
    if (TrimSpaces(text).isEmpty())
        return 0;
    const QString work = withClosingDelim(text, delim);
    int count = 0;
    // Resuming one past the match start counts overlapping occurrences too.
    for (qsizetype p = work.indexOf(delim); p >= 0; p = work.indexOf(delim, p + 1))
        ++count;
    return count;
}

QString SegmentAt(const QString& text, const QString& delim, double n)
{
    const qsizetype wanted = wholePosition(n);
    if (wanted == 0)
        return {};
    const QString work = withClosingDelim(text, delim);
    qsizetype start = 0;
    qsizetype count = 0;
    for (qsizetype p = work.indexOf(delim); p >= 0; p = work.indexOf(delim, start)) {
        const qsizetype segStart = start;
        start = p + 1;
        if (++count == wanted)
            return work.mid(segStart, p - segStart);
    }
    return {};
}

Segments::Segments(const QString& text, const QString& delim)
    : work_(text.endsWith(delim) || !canStraddleEnd(delim) ? text : text + delim)
{
    for (qsizetype p = work_.indexOf(delim); p >= 0; p = work_.indexOf(delim, p + 1))
        starts_.append(p);
    // The closing delim the text is read with, when it is not written.
    if (!work_.endsWith(delim))
        starts_.append(work_.size());
    count_ = isAllSpaces(text) ? 0 : int(starts_.size());
}

int Segments::count() const { return count_; }

QString Segments::at(double n) const { return view(n).toString(); }

QStringView Segments::view(double n) const
{
    const qsizetype k = wholePosition(n);
    if (k == 0 || k > starts_.size())
        return {};
    const qsizetype segStart = k == 1 ? 0 : starts_.at(k - 2) + 1;
    return QStringView(work_).sliced(segStart, starts_.at(k - 1) - segStart);
}

}  // namespace vs
