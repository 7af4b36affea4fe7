/*
 * Maps each text role of the design to a font family, point size and weight.
 */
#include "display/design_fonts.h"

namespace vs {

QFont designFont(DesignFont which)
{
    auto make = [](const char* family, double points, bool bold) {
        QFont font(QString::fromLatin1(family));
        font.setPointSizeF(points);
        font.setBold(bold);
        // Steers Qt to a sans serif substitute where the named family is not installed.
        font.setStyleHint(QFont::SansSerif);
        return font;
    };
    switch (which) {
    case DesignFont::Title: return make("Arial", 15.75, true);
    case DesignFont::Date: return make("Small Fonts", 6.75, false);
    case DesignFont::Description: return make("MS Sans Serif", 9.75, true);
    case DesignFont::Wait: return make("Arial", 9.75, true);
    case DesignFont::Default: break;
    }
    // Default leaves the switch to get here, as would a value without a case.
    return make("MS Sans Serif", 8.25, false);
}

}  // namespace vs
