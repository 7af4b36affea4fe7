#pragma once

#include <QFontMetrics>
#include <QString>

namespace vs {

// A title that is wider than `width` ends at the last whole word that fits
// with "…" behind it; one that fits comes back as it is. A first word wider
// than the line on its own is cut where it must be, still with "…".
QString TitleThatFits(const QString& title, const QFontMetrics& metrics, int width);

}  // namespace vs
