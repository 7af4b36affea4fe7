#pragma once

namespace vs {

// How a screen reader sees the saver's windows: only what is showing (not the
// hidden loading panel, hint bar, logo holder or an unused card), and a card
// read as title, date, description, then its footer. Install once, before the
// windows are shown.
void InstallSaverAccessibility();

}  // namespace vs
