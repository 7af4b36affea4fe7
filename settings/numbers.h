#pragma once

#include <QLocale>
#include <QString>

namespace vs {

// The number a text begins with. Blanks, tabs and line feeds are skipped
// anywhere ("1 5" is 15); "." is the only decimal separator; E or D starts an
// exponent; &H and &O start hexadecimal and octal digits; one leading sign.
// Reading stops at the first character that cannot continue the number; a text
// that does not begin with one gives 0.
double LeadingNumber(const QString& text);

// A number the user typed: as LeadingNumber, and the locale's own decimal
// separator ("2,5" under a decimal comma) counts as the point too.
double TypedNumber(const QString& text, const QLocale& locale = QLocale());

// A double as a single; magnitudes beyond the single's range become infinite
// (a plain conversion of those is undefined).
float ToSingle(double value);

// General form of a single: at most seven significant digits, the locale's
// decimal separator, no thousands separators, exponent form (1E+08, 1E-05)
// for very large and very small magnitudes.
QString NumberText(float value, const QLocale& locale = QLocale());

// The form the settings store keeps: NumberText with the point, whatever the
// user's locale, so that LeadingNumber reads the fraction back.
QString StoredNumberText(float value);

}  // namespace vs
