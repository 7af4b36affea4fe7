#pragma once

#include <QString>

#include <array>

namespace vs {

// The Slovene names the card gives a publication date, in the order they
// are applied: every occurrence of the first text, anywhere in the date and
// in this letter case only, becomes the second. The record keeps a date as
// the feed wrote it with these applied; the card shows it with them too.
struct DateName {
    const char16_t* written;
    const char16_t* slovene;
};
extern const std::array<DateName, 9> kSloveneDateNames;

// A publication date as the card shows it: in the user's local time, in the
// portal's form with the Slovene names, "Torek, 14 Okt 2008 10:00:00 +0200".
//
// Read: RFC 822 with or without a day name (the day is the date's own,
// whatever was written), day and month names in any letter case and in the
// languages feeds write them in (English, Portuguese, Spanish, French,
// German, Italian, Dutch and the Slavic languages; see monthOf), one- or
// two-digit days, two-digit years (00-49 this century), time without
// seconds, zones as numbers (with or without a colon) or by name (GMT, UT,
// UTC, Z, the US zones, CET and CEST, the military letters); ISO 8601 with
// or without seconds and fractions, T or a space, Z or an offset with or
// without a colon, or a date alone. A date with its zone moves to local
// time and shows the local offset; one without a zone cannot be moved and
// shows its time as written, without a zone; a date alone shows no time.
// Anything that cannot be read comes back as written.
QString CardDate(const QString& date);

}  // namespace vs
