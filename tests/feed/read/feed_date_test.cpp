#include "feed/read/feed_date.h"
#include "feed/read/parse_item.h"
#include "feed/read/present_text.h"
#include "pinned_zone.h"
#include "platform/spaces.h"

#include <gtest/gtest.h>

namespace vs {
namespace {

// The user's clock in Ljubljana, whatever the machine's zone: CET in
// winter, CEST from the last Sunday of March to the last of October.
class CardDateTest : public ::testing::Test {
protected:
    static void expectShown(const std::pair<const char*, const char*>* cases, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            EXPECT_EQ(CardDate(QString::fromUtf8(cases[i].first)).toStdString(), cases[i].second)
                << cases[i].first;
    }

private:
    test::PinnedZone zone_{"Europe/Ljubljana"};
};

// Regression: a date of another zone was shown as written ("08:00:00 -0600"
// where it was 15:00 for the user).
TEST_F(CardDateTest, ZonesMoveToTheUsersTimeInTheCardsForm)
{
    const std::pair<const char*, const char*> cases[] = {
        // The portal's own dates, in the user's zone, look as they always did.
        {"Torek, 14 Okt 2008 10:00:00 +0200", "Torek, 14 Okt 2008 10:00:00 +0200"},
        {"Ponedeljek, 05 Jan 2009 10:00:00 +0100", "Ponedeljek, 05 Jan 2009 10:00:00 +0100"},
        {"Ponedeljek, 04 Jan 2027 08:00:00 -0600", "Ponedeljek, 04 Jan 2027 15:00:00 +0100"},
        {"Ponedeljek, 04 Avg 2008 08:00:00 GMT", "Ponedeljek, 04 Avg 2008 10:00:00 +0200"},
        // Across midnight, and the day's name is the new day's.
        {"Thu, 31 Dec 2026 23:30:00 -0500", "Petek, 01 Jan 2027 05:30:00 +0100"},
        {"Sun, 01 Mar 2026 00:30:00 +0900", "Sobota, 28 Feb 2026 16:30:00 +0100"},
        // Summer time starts at 01:00 GMT on the last Sunday of March, ends on the last of October.
        {"Sun, 29 Mar 2026 00:59:00 GMT", "Nedelja, 29 Mar 2026 01:59:00 +0100"},
        {"Sun, 29 Mar 2026 01:00:00 GMT", "Nedelja, 29 Mar 2026 03:00:00 +0200"},
        {"Sun, 25 Oct 2026 00:30:00 UT", "Nedelja, 25 Okt 2026 02:30:00 +0200"},
        {"Sun, 25 Oct 2026 01:30:00 UTC", "Nedelja, 25 Okt 2026 02:30:00 +0100"},
        // Numbers with and without a colon, half hours, a comment after the zone.
        {"Thu, 02 Jan 2025 12:00:00 +05:30 (IST)", "\u010Cetrtek, 02 Jan 2025 07:30:00 +0100"},
        {"Thu, 02 Jan 2025 12:00:00 -0330", "\u010Cetrtek, 02 Jan 2025 16:30:00 +0100"},
        // Zones by name.
        {"Fri, 03 Oct 2008 09:05:00 EST", "Petek, 03 Okt 2008 16:05:00 +0200"},
        {"Fri, 03 Oct 2008 09:05:00 EDT", "Petek, 03 Okt 2008 15:05:00 +0200"},
        {"Fri, 03 Oct 2008 09:05:00 CST", "Petek, 03 Okt 2008 17:05:00 +0200"},
        {"Fri, 03 Oct 2008 09:05:00 CDT", "Petek, 03 Okt 2008 16:05:00 +0200"},
        {"Fri, 03 Oct 2008 09:05:00 MST", "Petek, 03 Okt 2008 18:05:00 +0200"},
        {"Fri, 03 Oct 2008 09:05:00 MDT", "Petek, 03 Okt 2008 17:05:00 +0200"},
        {"Fri, 03 Oct 2008 09:05:00 PST", "Petek, 03 Okt 2008 19:05:00 +0200"},
        {"Fri, 03 Oct 2008 09:05:00 pdt", "Petek, 03 Okt 2008 18:05:00 +0200"},
        {"Fri, 03 Oct 2008 09:05:00 CET", "Petek, 03 Okt 2008 10:05:00 +0200"},
        {"Fri, 03 Oct 2008 09:05:00 cest", "Petek, 03 Okt 2008 09:05:00 +0200"},
        {"Fri, 03 Oct 2008 09:05:00 Z", "Petek, 03 Okt 2008 11:05:00 +0200"},
        {"Fri, 03 Oct 2008 09:05:00 gmt", "Petek, 03 Okt 2008 11:05:00 +0200"},
        // ISO 8601 in its common forms.
        {"2008-10-14T10:00:00+02:00", "Torek, 14 Okt 2008 10:00:00 +0200"},
        {" 2017-11-08T23:15:58Z ", "\u010Cetrtek, 09 Nov 2017 00:15:58 +0100"},
        {"2008-08-04T08:00:00.123-0330", "Ponedeljek, 04 Avg 2008 13:30:00 +0200"},
        {"2008-08-04t08:00+01", "Ponedeljek, 04 Avg 2008 09:00:00 +0200"},
        {"2008-08-04 08:00:00 +0100", "Ponedeljek, 04 Avg 2008 09:00:00 +0200"},
        // A leap second is the second before it.
        {"2016-12-31T23:59:60Z", "Nedelja, 01 Jan 2017 00:59:59 +0100"},
    };
    expectShown(cases, std::size(cases));
}

// A to M (no J) east of Greenwich, N to Y west, an hour each; Z is Greenwich.
TEST_F(CardDateTest, MilitaryLettersAreHoursEastAndWest)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Fri, 02 Jan 2009 12:00:00 A", "Petek, 02 Jan 2009 12:00:00 +0100"},
        {"Fri, 02 Jan 2009 12:00:00 i", "Petek, 02 Jan 2009 04:00:00 +0100"},
        {"Fri, 02 Jan 2009 12:00:00 K", "Petek, 02 Jan 2009 03:00:00 +0100"},
        {"Fri, 02 Jan 2009 12:00:00 M", "Petek, 02 Jan 2009 01:00:00 +0100"},
        {"Fri, 02 Jan 2009 12:00:00 N", "Petek, 02 Jan 2009 14:00:00 +0100"},
        {"Fri, 02 Jan 2009 12:00:00 Y", "Sobota, 03 Jan 2009 01:00:00 +0100"},
        {"Fri, 02 Jan 2009 12:00:00 Z", "Petek, 02 Jan 2009 13:00:00 +0100"},
        // J is the observer's own time, which the date cannot tell.
        {"Fri, 02 Jan 2009 12:00:00 J", "Fri, 02 Jan 2009 12:00:00 J"},
    };
    expectShown(cases, std::size(cases));
}

// Regression: "Seg, 24 Set 2018 10:00:00 -0300" (Portuguese) was shown raw.
TEST_F(CardDateTest, DayAndMonthNamesOfTheCommonLanguagesAreRead)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Seg, 24 Set 2018 10:00:00 -0300", "Ponedeljek, 24 Sep 2018 15:00:00 +0200"},   // Portuguese
        {"sáb., 03 fev. 2018 10:00:00 -0200", "Sobota, 03 Feb 2018 13:00:00 +0100"},       // Portuguese
        {"Mié, 24 Ene 2018 10:00:00 +0100", "Sreda, 24 Jan 2018 10:00:00 +0100"},          // Spanish
        {"Lun, 24 Octubre 2018 10:00:00 +0200", "Sreda, 24 Okt 2018 10:00:00 +0200"},      // Spanish, the day's own
        {"lun., 05 févr. 2018 10:00:00 +0100", "Ponedeljek, 05 Feb 2018 10:00:00 +0100"},  // French
        {"Mer, 15 août 2018 10:00:00 +0200", "Sreda, 15 Avg 2018 10:00:00 +0200"},         // French
        {"Mi., 24 Dez. 2025 10:00:00 +0100", "Sreda, 24 Dec 2025 10:00:00 +0100"},         // German
        {"Do, 05 März 2026 10:00:00 +0100", "\u010Cetrtek, 05 Mar 2026 10:00:00 +0100"},   // German
        {"Gio, 05 Mag 2026 10:00:00 +0200", "Torek, 05 May 2026 10:00:00 +0200"},          // Italian
        {"ma, 02 mrt 2026 10:00:00 +0100", "Ponedeljek, 02 Mar 2026 10:00:00 +0100"},      // Dutch
        {"Sre, 03 Avg 2026 10:00:00 +0200", "Ponedeljek, 03 Avg 2026 10:00:00 +0200"},     // Slovene
        {"Pon, 04 Svibanj 2026 10:00:00 +0200", "Ponedeljek, 04 May 2026 10:00:00 +0200"}, // Croatian
        {"Čet, 07 Sij 2027 10:00:00 +0100", "\u010Cetrtek, 07 Jan 2027 10:00:00 +0100"},   // Croatian
        {"Uto, 06 Listopad 2026 10:00:00 +0200", "Torek, 06 Okt 2026 10:00:00 +0200"},     // Croatian over Czech
        {"Pá, 06 listopadu 2026 10:00:00 +0100", "Petek, 06 Nov 2026 10:00:00 +0100"},     // Czech
        {"Út, 15 září 2026 10:00:00 +0200", "Torek, 15 Sep 2026 10:00:00 +0200"},          // Czech
        {"Pt, 06 lutego 2026 10:00:00 +0100", "Petek, 06 Feb 2026 10:00:00 +0100"},        // Polish
        {"Št, 01 máj 2025 10:00:00 +0200", "\u010Cetrtek, 01 May 2025 10:00:00 +0200"},    // Slovak
        {"Пн, 02 марта 2026 10:00:00 +0300", "Ponedeljek, 02 Mar 2026 08:00:00 +0100"},    // Russian
        {"Пт, 03 квіт. 2026 10:00:00 +0300", "Petek, 03 Apr 2026 09:00:00 +0200"},         // Ukrainian
        {"Пет, 03 април 2026 10:00:00 +0200", "Petek, 03 Apr 2026 10:00:00 +0200"},        // Serbian, Macedonian
        {"Пт, 03 юни 2026 10:00:00 +0300", "Sreda, 03 Jun 2026 09:00:00 +0200"},           // Bulgarian
        // English in any letter case, names long or a start of them.
        {"tue, 14 oct 2008 10:00:00 gmt", "Torek, 14 Okt 2008 12:00:00 +0200"},
        {"Tuesday, 7 October 08 9:05 UT", "Torek, 07 Okt 2008 11:05:00 +0200"},
        {"Sept. 2, 2025", "Sept. 2, 2025"},
        {"Fri, 02 Sept 2025 10:00:00 +0200", "Torek, 02 Sep 2025 10:00:00 +0200"},
    };
    expectShown(cases, std::size(cases));
}

// What cannot be moved is shown in the card's form as it stands; what
// cannot be read at all, exactly as written.
TEST_F(CardDateTest, WithoutAZoneAsWrittenAndUnreadableUntouched)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Thu, 02 Jan 2025 12:00:00", "\u010Cetrtek, 02 Jan 2025 12:00:00"},
        {"2008-08-04T08:00", "Ponedeljek, 04 Avg 2008 08:00:00"},
        {"2008-08-04", "Ponedeljek, 04 Avg 2008"},
        {"14 Oct 2008 10:00:00 +0200", "Torek, 14 Okt 2008 10:00:00 +0200"},
        {"Mon, 03 Jan 49 00:00:00 +0100", "Nedelja, 03 Jan 2049 00:00:00 +0100"},
        {"Mon, 03 Jan 50 00:00:00 +0100", "Torek, 03 Jan 1950 00:00:00 +0100"},
        // Never a date.
        {"2008-02-30T08:00:00Z", "2008-02-30T08:00:00Z"},
        {"2008-08-04T25:00:00Z", "2008-08-04T25:00:00Z"},
        {"Mon, 32 Aug 2008 08:00:00 GMT", "Mon, 32 Aug 2008 08:00:00 GMT"},
        {"Mon, 04 Xyz 2008 08:00:00 GMT", "Mon, 04 Xyz 2008 08:00:00 GMT"},
        {"Fri 03 Oct 2008", "Fri 03 Oct 2008"},
        {"Fri, 03 Oct 2008 09:05:00 JST", "Fri, 03 Oct 2008 09:05:00 JST"},
        {"MON, 04 aug 2008 mon, 05 Oct", "MON, 04 aug 2008 mon, 05 Oct"},
        {"Mon, 04 Aug 2008 08:00:00 GMT trailing", "Mon, 04 Aug 2008 08:00:00 GMT trailing"},
        {"24 de setembro de 2018", "24 de setembro de 2018"},
        {"04-01-2027", "04-01-2027"},  // the offline item's
        {"včeraj", "včeraj"},
        {"", ""},
    };
    expectShown(cases, std::size(cases));
}

// The record keeps what the feed wrote, with the Slovene names; the card
// reads that at show time, whatever the reader did with it.
TEST_F(CardDateTest, TheRecordKeepsTheDateAsWritten)
{
    const std::pair<const char*, const char*> cases[] = {
        {"<pubDate>Sat, 31 Dec 2022 07:00:00 -0500</pubDate>", "Sobota, 31 Dec 2022 07:00:00 -0500"},
        {"<pubDate>Mon, 04 Aug 2008 08:00:00 GMT</pubDate>", "Ponedeljek, 04 Avg 2008 08:00:00 GMT"},
        {"<pubDate>Seg, 24 Set 2018 10:00:00 -0300</pubDate>", "Seg, 24 Set 2018 10:00:00 -0300"},
        {"<dc:date>2017-11-08T23:15:58Z</dc:date>", "2017-11-08T23:15:58Z"},
        {"<pubDate>Fri, 03 October 2008 09:05:00 EST</pubDate>", "Petek, 03 Oktober 2008 09:05:00 EST"},
    };
    for (const auto& [item, kept] : cases) {
        NewsRecord record;
        const QString segment = QStringLiteral("item><title>t</title>") + QString::fromUtf8(item) + QStringLiteral("</item>");
        ParseItem(segment, record);
        EXPECT_EQ(TrimSpaces(record.PubDate()).toStdString(), kept) << item;
        EXPECT_NE(CardDate(PresentText(TrimSpaces(record.PubDate()))), PresentText(TrimSpaces(record.PubDate())))
            << item << ": the card reads what the record keeps";
    }
}

}  // namespace
}  // namespace vs
