#pragma once

namespace vs {

// Qt's own texts (the buttons of message boxes, a text box's menu) in
// Slovene from Qt's own catalogue, whatever the user's locale, since every
// other text of the dialog is Slovene. Installed once per process; without
// the catalogue Qt's texts stay English.
void UseQtSlovene();

}  // namespace vs
