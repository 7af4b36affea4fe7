#pragma once

#include <QString>

namespace vs {

// A publication date as publishers write it, in the RFC 822 form the card's
// Slovene day and month names apply to: "Tue, 14 Oct 2008 10:00:00 +0200".
//
// Read: RFC 822 with or without a day name, names in any letter case (the
// day is recomputed from the date, whatever was written), one- or two-digit
// days, two-digit years (00-49 this century), time without seconds, zones
// as numbers (with or without a colon) or by name (UT, UTC, Z, the US
// zones, CET and CEST, the military letters); ISO 8601 with or without
// seconds and fractions, T or a space, Z or an offset with or without a
// colon, or a date alone. A date already in that form, with a number or
// GMT for its zone, comes back exactly as written: the portal's dates are.
// Anything that cannot be read as a date also comes back as written.
QString NormalisedDate(const QString& date);

}  // namespace vs
