#pragma once

#include <QFontMetrics>
#include <QSize>
#include <QString>

namespace vs {

// A title that is wider than `width` ends at the last whole word that fits
// with "…" behind it; one that fits comes back as it is. A first word wider
// than the line on its own is cut where it must be, still with "…".
QString TitleThatFits(const QString& title, const QFontMetrics& metrics, int width);

// The same for a description wrapped at word boundaries in a box of `size`:
// one whose lines run below the box, or past its right edge, ends at the
// last whole word whose lines fit, "…" included. The first line cut with
// "…" when not even its first word fits.
QString DescriptionThatFits(const QString& description, const QFontMetrics& metrics, QSize size);

}  // namespace vs
