#pragma once

#include <QString>

namespace vs {

class MainFrm;

// The two hint lines, in the order they are printed.
QString HintLine1();
QString HintLine2();

// One tick of the hint bar's fade: raise HintLevel, print both lines in the
// colour set by the tick before, then set the grey for the next tick; at a
// level of 255 or more stop Timer2 and hide the bar for good.
void FadeHint(MainFrm& form);

// 255 - level, rounded to the nearest integer with halves to the even one.
int HintGrey(double level);

}  // namespace vs
