/*
 * Builds a name in a blank string of the final length, overwriting the front with a clock code
 * when it fits and the rest with base-36 draws.
 */
#include "feed/fetch/random_name.h"

#include <cmath>

namespace vs {

namespace {

QChar yearLetter(int twoDigitYear)
{
    if (twoDigitYear == 0)
        return QLatin1Char('@');
    return QLatin1Char(char('A' + (twoDigitYear - 1) % 26));
}

QString twoDigits(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

QString timeCode(const QDateTime& now)
{
    const QDate d = now.date();
    const QTime t = now.time();
    QString code;
    code += QLatin1Char(char(64 + d.year() / 100));
    code += yearLetter(d.year() % 100);
    code += QLatin1Char(char(64 + d.month()));
    code += twoDigits(d.day());
    // Hours start at 0, so they count from A (14 gives O); months start at 1, hence 64 above.
    code += QLatin1Char(char(65 + t.hour()));
    code += twoDigits(t.minute()) + twoDigits(t.second());
    return code;
}

}  // namespace

QString RandomName(double length, const Clock& clock, Random& random)
{
    // Zero, negative and NaN lengths all give an empty name; fractions are cut off.
    const int wanted = length > 0 ? int(length) : 0;
    QString name(wanted, QLatin1Char(' '));
    random.reseed(clock.timeOfDay());
    int counter = 0;
    if (wanted >= 10) {
        name.replace(0, 10, timeCode(clock.localNow()));
        counter = 10;
    }
    while (counter < wanted) {
        // The clamp keeps a draw of exactly 1 at 35, which is Z.
        const int r = qBound(0, int(std::floor(random.next() * 36)), 35);
        name[counter++] = r < 10 ? QLatin1Char(char('0' + r)) : QLatin1Char(char('A' + r - 10));
    }
    return name;
}

}  // namespace vs
