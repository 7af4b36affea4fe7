#include "artwork/design_fonts.h"

#include <QStringList>

namespace vs {

namespace {

// The two bitmap faces of the designs are far narrower than the font
// system's usual stand-in: with it the footer prompt runs past the card's
// edge. A metric-compatible sans is the nearer face; without one installed
// the font system's own choice stays.
void substituteBitmapFaces()
{
    static const bool done = [] {
        const QStringList nearer = {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")};
        QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), nearer);
        QFont::insertSubstitutions(QStringLiteral("Small Fonts"), nearer);
        return true;
    }();
    (void)done;
}

QFont make(const char* family, double points, bool bold)
{
    substituteBitmapFaces();
    QFont font(QString::fromLatin1(family));
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

}  // namespace

QFont DesignedFont(DesignFont which)
{
    switch (which) {
    case DesignFont::Title: return make("Arial", 15.75, true);
    case DesignFont::Date: return make("Small Fonts", 6.75, false);
    case DesignFont::Description: return make("MS Sans Serif", 9.75, true);
    case DesignFont::Wait: return make("Arial", 9.75, true);
    case DesignFont::DefaultBold: return make("MS Sans Serif", 8.25, true);
    case DesignFont::Default: break;
    }
    return make("MS Sans Serif", 8.25, false);
}

}  // namespace vs
