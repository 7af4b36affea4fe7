#pragma once

#include <QString>

namespace vs {

// Leading and trailing U+0020 removed (tabs, line breaks and NUL stay): only
// U+0020 counts as a space in the stored texts.
QString TrimSpaces(const QString& text);

}  // namespace vs
