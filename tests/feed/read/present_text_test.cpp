/*
 * Checks how text from a feed becomes what a reader sees. PresentText decodes entities, drops
 * markup and CDATA markers, folds white space and turns block elements into line breaks, while
 * PresentLink does less, since an address must not be read as HTML. TitleFromDescription shortens
 * a text to a title's length, and PlainTextAsWritten works in the other direction, writing a plain
 * text so that PresentText gives it back unchanged. The first two run from tables with one test
 * per row; the others loop over samples inside a single test.
 */
#include "feed/read/present_text.h"

#include <gtest/gtest.h>

namespace vs {
namespace {

// One table row: the input as the feed wrote it and the text expected from it. Both tables share
// this type, so a row's meaning depends on which suite runs it.
struct Case {
    const char* name;
    QString asWritten;
    QString shown;
};

// GoogleTest finds this operator through the namespace of Case and prints the row's name with a
// failure; without it the parameter would appear as a dump of raw bytes.
std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

// Built from a QChar because a NUL inside a plain literal would end the text there. It must stay
// above kTextCases, whose initializer uses it: within one source file such objects are set up in
// order of definition.
const QString kNul(1, QChar(0));

// What a card shows of a field, whatever the feed's format wrote.
const Case kTextCases[] = {
    {"plain Slovene title", "Vlada sprejela predlog o čistejšem zraku",
     "Vlada sprejela predlog o čistejšem zraku"},
    {"bare ampersand", "AT&T", "AT&T"},
    {"bare less-than", "a < b", "a < b"},
    {"comparisons that are no tags", "5 <10 in 3>2", "5 <10 in 3>2"},
    {"escaped ampersand", "AT&amp;T", "AT&T"},
    {"XML entities", "&quot;a&apos; &lt;&gt;", "\"a' <>"},
    {"decimal reference", "za 4 &#37;", "za 4 %"},
    {"hex references", "&#x10D;&#X10D;&#269;", "ččč"},
    {"reference outside the BMP", "&#128512; &#x1F600;", "\U0001F600 \U0001F600"},
    {"references to no character", "a&#0;b&#xD800;c&#x110000;d",
     "a\uFFFDb\uFFFDc\uFFFDd"},
    {"HTML named entities", "&scaron;ola &raquo;x&laquo; &hellip; 4&nbsp;%",
     "šola »x« … 4 %"},
    {"later HTML names of Slovene and Croatian letters", "&ccaron;asopis &Zcaron;aba &dstrok;ak",
     "časopis Žaba đak"},
    {"unknown entity and stray ampersand", "a &foo; b & c &amp d", "a &foo; b & c &amp d"},
    {"twice escaped", "Q&amp;amp;A &amp;scaron;", "Q&A š"},
    {"escaped HTML description", "&lt;p&gt;Prvi &amp;raquo;&lt;/p&gt;&lt;p&gt;Drugi&lt;/p&gt;",
     "Prvi »\nDrugi"},
    {"markup removed", "<div class=\"lead\">Vodilo</div><img class=\"x\" src=\"a.jpg\"/> besedilo <b>krepko</b>",
     "Vodilo\nbesedilo krepko"},
    {"script and style dropped", "pred<script>alert('<p>x</p>')</script><style>p{color:red}</style> po",
     "pred po"},
    {"paragraphs and line breaks", "<p>Prvi   odstavek</p>\n<p>Drugi<br>vrstica</p>",
     "Prvi odstavek\nDrugi\nvrstica"},
    {"empty lines fold into one break", "<br><br>a<br/><br/> <p></p>b<br>", "a\nb"},
    {"list items", "<ul><li>ena</li><li>dva</li></ul>po", "ena\ndva\npo"},
    {"table cells", "<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>", "a b\nc"},
    {"comment", "a<!-- skrito -->b", "ab"},
    {"white space runs", "  a \t\n\r b  \u00A0 ", "a b"},
    {"no-break spaces", "a\u00A0\u00A0b", "a b"},
    {"CDATA markers dropped", "<![CDATA[Naslov]]>", "Naslov"},
    {"CDATA holds HTML", "<![CDATA[<p>Opis &scaron;ole &amp; vrtca</p>]]>", "Opis šole & vrtca"},
    {"CDATA and entities mixed", "x <![CDATA[<i>y</i>]]> &amp; z<![CDATA[!]]>", "x y & z!"},
    {"CDATA keeps a plain ampersand", "<![CDATA[AT&T]]>", "AT&T"},
    {"field cut inside CDATA", "<![CDATA[<p>odrezan opis", "odrezan opis"},
    {"field cut inside a tag", "konec <a hre", "konec"},
    {"declared charset is ignored", "<meta charset=\"iso-8859-2\"><p>čšž</p>", "čšž"},
    {"controls dropped", "ab" + kNul + "cd<b>x</b>\x01y", "abcdxy"},
    {"record never filled", QString(300, QChar(0)), ""},
    {"portal date", "Torek, 14 Okt 2008 10:00:00 +0200", "Torek, 14 Okt 2008 10:00:00 +0200"},
    {"empty", "", ""},
    {"spaces only", "   ", ""},
};

// Holds no state and only ties the parameter type to a suite. Links need a suite of their own, as
// every row given to a suite runs through all of its tests.
class PresentTextCase : public testing::TestWithParam<Case> {};

TEST_P(PresentTextCase, ShowsTheText)
{
    // Some rows need two rounds of decoding: Q&amp;amp;A becomes Q&amp;A and then Q&A. An entity
    // that is unknown or lacks its semicolon stays as written.
    EXPECT_EQ(PresentText(GetParam().asWritten), GetParam().shown);
}

// With no name generator the rows are numbered from 0, as in Cases/PresentTextCase.ShowsTheText/0,
// so inserting a row shifts the numbers of those after it.
INSTANTIATE_TEST_SUITE_P(Cases, PresentTextCase, testing::ValuesIn(kTextCases));

// The address handed to the browser, before the Space key's ';' to '&' step.
const Case kLinkCases[] = {
    {"escaped ampersands", "http://n.si/?op=modload&amp;name=News&amp;sid=7",
     "http://n.si/?op=modload&name=News&sid=7"},
    {"CDATA link", "<![CDATA[http://n.si/a?b=1&c=2]]>", "http://n.si/a?b=1&c=2"},
    {"white space around", "\n    http://n.si/a \n  ", "http://n.si/a"},
    {"character reference", "http://n.si/a&#59;b&#x3D;", "http://n.si/a;b="},
    {"semicolons stay for the Space step", "http://n.si/?a=1;b=2", "http://n.si/?a=1;b=2"},
    {"HTML names are no XML", "http://n.si/?a=1&copy;=2", "http://n.si/?a=1&copy;=2"},
    {"bare ampersand", "http://n.si/?a=1&b=2", "http://n.si/?a=1&b=2"},
    {"markup is not looked for", "http://n.si/<b>", "http://n.si/<b>"},
    {"empty", "", ""},
};

class PresentLinkCase : public testing::TestWithParam<Case> {};

TEST_P(PresentLinkCase, DecodesTheAddress)
{
    EXPECT_EQ(PresentLink(GetParam().asWritten), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, PresentLinkCase, testing::ValuesIn(kLinkCases));

// Puts "dno" inside the given number of div elements, with "pred" before and "po" after them, so
// the result shows how far the parser got.
QString nested(int depth)
{
    return QStringLiteral("pred") + QStringLiteral("<div>").repeated(depth) + QStringLiteral("dno") +
           QStringLiteral("</div>").repeated(depth) + QStringLiteral("po");
}

// Unclosed tags and deep nesting end in text, never in a crash. The parser
// keeps its stack to 256 open elements: past that the text ends there.
TEST(PresentText, UnclosedAndDeepMarkup)
{
    // Closing the paragraph also ends the open b and i. Inline elements add no break, so the three
    // words join and only the paragraph's end starts a new line.
    EXPECT_EQ(PresentText(QStringLiteral("<p>ena<b>dva<i>tri</p>štiri")),
              QString::fromUtf8("enadvatri\nštiri"));
    // 200 levels stay under the limit of 256, and the 200 breaks on each side fold into one.
    EXPECT_EQ(PresentText(nested(200)), QStringLiteral("pred\ndno\npo"));
    // 1000 levels pass the limit, so both the innermost text and the "po" after the closing tags
    // are lost.
    EXPECT_EQ(PresentText(nested(1000)), QStringLiteral("pred"));
}

}  // namespace
}  // namespace vs

namespace vs {
namespace {

// A title made of a description fits the card's title line: cut at a
// word's end, "…" counted in, and a text that fits stays whole.
TEST(TitleFromDescription, FirstWordsThatFitTheTitleLine)
{
    // In the row with "parlament", the cut at 35 characters falls inside "sodišče", so the title
    // goes back to the word before and drops its comma too. A single word longer than the line has
    // no such place and is cut at 35, making 36 with the "…".
    const std::pair<const char*, const char*> cases[] = {
        {"Kratek opis.", "Kratek opis."},
        {"Prva vrstica\nDruga vrstica", "Prva vrstica Druga vrstica"},
        {"Na Primorskem so v četrtek zjutraj zabeležili močan potres", "Na Primorskem so v četrtek zjutraj…"},
        // The 35th character ends a word: cut right there.
        {"aaaaaaaaa bbbbbbbbb ccccccccc ddddd eeee", "aaaaaaaaa bbbbbbbbb ccccccccc ddddd…"},
        {"Davek, prispevki: in kaj še vse tega leta", "Davek, prispevki: in kaj še vse…"},
        {"Predsednik, vlada, parlament, sodišče, mediji", "Predsednik, vlada, parlament…"},
        {"Dežnikipresegajočadolgabesedabrezpresledkovkinikoli", "Dežnikipresegajočadolgabesedabrezpr…"},
    };
    for (const auto& [shown, title] : cases) {
        const QString made = TitleFromDescription(QString::fromUtf8(shown));
        EXPECT_EQ(made, QString::fromUtf8(title)) << shown;
        // size() counts UTF-16 units, which equal characters here because each letter used, and
        // the "…", takes one unit.
        EXPECT_LE(made.size(), kTitleFromDescriptionChars) << shown;
    }
}

// However the text looks, the card shows it back as it is.
TEST(PlainTextAsWritten, PresentsAsTheTextItself)
{
    // The sample with both CDATA markers matters most: wrapping it unchanged in a CDATA section
    // would end that section at its first ]]>.
    for (const char* text : {"Navadno besedilo", "a <b> c", "AT&amp;T", "5 < 6 & 7 > 3", "]]> in <![CDATA[x]]>",
                             "&lt;p&gt;", "<script>x</script>"}) {
        const QString t = QString::fromUtf8(text);
        EXPECT_EQ(PresentText(PlainTextAsWritten(t)), t) << text;
    }
    EXPECT_EQ(PlainTextAsWritten("Brez znakov"), "Brez znakov") << "a plain text is written as it is";
}

}  // namespace
}  // namespace vs
