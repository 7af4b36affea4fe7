#include "display/title_fit.h"

#include <QList>

#include <functional>

namespace vs {

namespace {

const QString kEllipsis = QStringLiteral("…");

// Where a cut may end a text: after a word, before the spaces or the line
// break that follow it.
QList<qsizetype> wordEnds(const QString& text)
{
    QList<qsizetype> ends;
    for (qsizetype i = 1; i < text.size(); ++i)
        if (text[i].isSpace() && !text[i - 1].isSpace())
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

// The longest start of the text that ends at a word and fits with "…"; a null
// text when not even the first word does. What a start needs only grows with
// the words kept, so it is found by halving: a handful of measurements for
// a text of thousands of characters.
QString lastWordsThatFit(const QString& text, const std::function<bool(const QString&)>& fits)
{
    const QList<qsizetype> ends = wordEnds(text);
    qsizetype low = 0, high = ends.size();  // ends[0 .. low) fit
    while (low < high) {
        const qsizetype mid = (low + high) / 2;
        if (fits(withEllipsis(QStringView(text).first(ends[mid]))))
            low = mid + 1;
        else
            high = mid;
    }
    return low > 0 ? withEllipsis(QStringView(text).first(ends[low - 1])) : QString();
}

}  // namespace

QString TitleThatFits(const QString& title, const QFontMetrics& metrics, int width)
{
    const auto fits = [&](const QString& text) { return metrics.horizontalAdvance(text) <= width; };
    if (fits(title))
        return title;
    const QString kept = lastWordsThatFit(title, fits);
    return kept.isNull() ? metrics.elidedText(title, Qt::ElideRight, width) : kept;
}

QString DescriptionThatFits(const QString& description, const QFontMetrics& metrics, QSize size)
{
    // Measured as the label draws it: wrapped at words, from the top left.
    const auto fits = [&](const QString& text) {
        const QRect drawn = metrics.boundingRect(QRect(0, 0, size.width(), 1 << 20),
                                                 Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
        return drawn.height() <= size.height() && drawn.width() <= size.width();
    };
    if (fits(description))
        return description;
    const QString kept = lastWordsThatFit(description, fits);
    return kept.isNull() ? metrics.elidedText(description.section(u'\n', 0, 0), Qt::ElideRight, size.width()) : kept;
}

}  // namespace vs
