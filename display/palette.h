#pragma once

#include <QColor>

namespace vs::palette {

// The designs' colours, each written once.
inline const QColor kOrange{0xFF, 0x80, 0x00};      // titles
inline const QColor kFooterBlue{0x32, 0x6D, 0xB6};  // date, footer prompt, feed label
inline const QColor kSilver{0xC0, 0xC0, 0xC0};      // the card's rules
inline const QColor kPanelBack{0x77, 0x92, 0xB5};   // card and loading panel
inline const QColor kTrack{0xE0, 0xE0, 0xE0};       // progress track
inline const QColor kFill{0x32, 0x8A, 0xBE};        // progress fill

}  // namespace vs::palette
