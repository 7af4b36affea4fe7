#include "display/title_fit.h"

#include <QList>

namespace vs {

namespace {

const QString kEllipsis = QStringLiteral("…");

// Where a cut may end a title: after a word, before the spaces that follow it.
QList<qsizetype> wordEnds(const QString& title)
{
    QList<qsizetype> ends;
    for (qsizetype i = 1; i < title.size(); ++i)
        if (title[i].isSpace() && !title[i - 1].isSpace())
            ends.append(i);
    return ends;
}

// Punctuation left dangling before the ellipsis ("Vlada je, …") reads as a typo.
QString withEllipsis(QStringView kept)
{
    while (!kept.isEmpty() && (kept.back().isSpace() || QStringView(u",;:-–—").contains(kept.back())))
        kept.chop(1);
    return kept.toString() + kEllipsis;
}

}  // namespace

QString TitleThatFits(const QString& title, const QFontMetrics& metrics, int width)
{
    if (metrics.horizontalAdvance(title) <= width)
        return title;
    // The advance grows with the words kept, so the longest that fits is
    // found by halving: a handful of measurements for a 300-character title.
    const QList<qsizetype> ends = wordEnds(title);
    qsizetype low = 0, high = ends.size();  // ends[0 .. low) fit
    while (low < high) {
        const qsizetype mid = (low + high) / 2;
        if (metrics.horizontalAdvance(withEllipsis(QStringView(title).first(ends[mid]))) <= width)
            low = mid + 1;
        else
            high = mid;
    }
    if (low > 0)
        return withEllipsis(QStringView(title).first(ends[low - 1]));
    return metrics.elidedText(title, Qt::ElideRight, width);
}

}  // namespace vs
