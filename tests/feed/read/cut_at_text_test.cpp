/*
 * Checks, from a table, that a field's source is shortened to a width without splitting markup.
 * Each result is compared as source, measured against the width, then passed through PresentText
 * to see what a reader would get.
 */
#include "feed/read/cut_at_text.h"
#include "feed/read/present_text.h"

#include <gtest/gtest.h>

namespace vs {
namespace {

struct CutCase {
    const char* name;
    const char* asWritten;
    // Counted in QString units of the source, so an escaped bracket takes four.
    qsizetype width;
    const char* kept;  // as written
    const char* shown;
};

// A field cut to fit its record never ends in a piece of markup, and ends
// at a word when it can.
TEST(CutAtText, EndsAtAWordOfTheShownText)
{
    // In the escaped tag case 33 falls inside the closing tag, so the cut goes back to 25, after
    // krepko. In the CDATA case 30 would keep the next tag's lone bracket, so it ends at 29.
    const CutCase cases[] = {
        {"FitsWhole", "Kratko &lt;b&gt;", 20, "Kratko &lt;b&gt;", "Kratko"},
        {"BeforeTheSpaceAfterAWord", "Ena dva tri štiri", 12, "Ena dva tri", "Ena dva tri"},
        {"NeverInsideAnEscapedTag", "Beseda in &lt;b&gt;krepko&lt;/b&gt; besedilo", 33, "Beseda in &lt;b&gt;krepko",
         "Beseda in krepko"},
        {"NeverInsideAnEscapedEntity", "Kava &amp;eacute; in kruh", 21, "Kava &amp;eacute; in", "Kava é in"},
        {"NeverInsideAnXmlEntity", "Rak &amp; rak", 8, "Rak", "Rak"},
        {"NeverInsideATagInCdata", "<![CDATA[<p>Prvi odstavek</p><p>Drugi</p>]]>", 30,
         "<![CDATA[<p>Prvi odstavek</p>", "Prvi odstavek"},
        {"NeverInsideAQuotedAttribute", R"(Glej &lt;a href="http://x.si/a b"&gt;to&lt;/a&gt; in)", 40, "Glej", "Glej"},
        {"NeverInsideAComment", "Tekst <!-- opomba z besedami --> konec", 20, "Tekst", "Tekst"},
        {"BeforeABlockTag", "Prvi.&lt;br&gt;Drugi in tretji", 22, "Prvi.&lt;br&gt;Drugi", "Prvi.\nDrugi"},
        {"AWordLongerThanTheField", "xxxxxxxxxxxxxxxxxxxx", 12, "xxxxxxxxxxxx", "xxxxxxxxxxxx"},
        {"NoTextBeforeTheEndOfATag", R"(<img src="http://x.si/zelo/dolg/naslov.jpg"> besedilo)", 20, "", ""},
    };
    for (const CutCase& c : cases) {
        const QString kept = CutAtText(QString::fromUtf8(c.asWritten), c.width);
        EXPECT_EQ(kept, QString::fromUtf8(c.kept)) << c.name;
        // Also catches a row whose expected text is itself too long.
        EXPECT_LE(kept.size(), c.width) << c.name;
        EXPECT_EQ(PresentText(kept), QString::fromUtf8(c.shown)) << c.name;
    }
}

}  // namespace
}  // namespace vs
