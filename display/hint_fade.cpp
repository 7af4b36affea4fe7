/*
 * Advances the hint bar's fade by one step per call, using the level, timer and bar held by the
 * form. The level decides both the pace and the grey, and it lasts from call to call.
 */
#include "display/hint_fade.h"

#include "display/hint_bar.h"
#include "display/main_frm.h"

#include <QTimer>
#include <cmath>

namespace vs {

QString HintLine1()
{
    return QStringLiteral(
        "Za preklapljanje med novicami lahko uporabiš tudi tipke (puščice) levo in desno.");
}

QString HintLine2()
{
    return QStringLiteral("Poglavje novic prilagodi v nadzorni plošči ohranjevalnika zaslona.");
}

int HintGrey(double level)
{
    // nearbyint under the default rounding mode rounds halves to even.
    return static_cast<int>(std::nearbyint(255.0 - level));
}

void FadeHint(MainFrm& form)
{
    HintBar& bar = *form.Picture2;
    form.HintLevel += 0.1;
    if (form.HintLevel > 80)
        form.HintLevel += 9;
    // Tested after the raise: the tick that gets to 255 prints nothing more. Below it the grey
    // stays within 0 to 255; level 89.1, for one, gives 166.
    if (form.HintLevel >= 255) {
        form.Timer2->stop();
        bar.hide();
        return;
    }
    bar.clear();
    bar.setCurrentX(35);
    bar.printLine(HintLine1());
    bar.setCurrentX(35);
    bar.printLine(HintLine2());
    const int g = HintGrey(form.HintLevel);
    bar.setForeColor(QColor(g, g, g));
}

}  // namespace vs
