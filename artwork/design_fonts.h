#pragma once

#include <QFont>

namespace vs {

// The fonts of the designs, asked for by family name so that the font system
// puts in the nearest installed face.
enum class DesignFont {
    Default,      // MS Sans Serif 8.25 pt: hint bar, footer, feed address
    DefaultBold,  // MS Sans Serif 8.25 pt bold: the settings dialog's captions
    Title,        // Arial 15.75 pt bold
    Date,         // Small Fonts 6.75 pt
    Description,  // MS Sans Serif 9.75 pt bold
    Wait,         // Arial 9.75 pt bold: loading panel message
};

QFont DesignedFont(DesignFont which);

}  // namespace vs
