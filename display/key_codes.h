#pragma once

namespace vs {

// The key code the input rules work with for a Qt key: Space 32, Left 37,
// Up 38, Right 39, Down 40, Enter 13, Esc 27, Shift 16, Ctrl 17, Alt 18,
// letters and digits their ASCII code; 255 for keys without a code of their own.
int DesignKeyCode(int qtKey);

}  // namespace vs
