#pragma once

#include "platform/clock.h"
#include "platform/random.h"

#include <QString>

namespace vs {

// A name of `length` characters (digits and capitals A-Z). From 10 characters
// on it starts with a 10-character time code, e.g. TIC15O0742 for 15 March
// 2009 14:07:42. Reseeds `random` from the clock on every call.
//
// The year character is '@' + the two-digit year for 2001-2026; later years
// wrap onto A..Z ('A' + (yy - 1) % 26), so 2027 gives A again and the name
// never holds a path separator or punctuation. 2000 keeps '@'.
QString RandomName(double length, const Clock& clock, Random& random);

}  // namespace vs
