#include "feed/read/present_text.h"

#include "feed/read/xml_layer.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>
#include <mutex>

namespace vs {

namespace {

// --- The HTML layer: an RSS description is escaped HTML ---

// Builds the shown text: runs of white space become one space, line breaks
// one '\n', and nothing is left at either end.
class TextCollector {
public:
    void text(QStringView t)
    {
        for (const QChar c : t) {
            // A control has nothing to show.
            if (c.isSpace()) {
                space_ = true;
            } else if (c.category() != QChar::Other_Control) {
                if (!out_.isEmpty() && (space_ || break_))
                    out_ += break_ ? u'\n' : u' ';
                space_ = break_ = false;
                out_ += c;
            }
        }
    }
    void lineBreak() { break_ = true; }
    void space() { space_ = true; }
    QString result() const { return out_; }

private:
    QString out_;
    bool space_ = false;
    bool break_ = false;
};

bool isNamed(const xmlNode* node, std::initializer_list<const char*> names)
{
    const char* name = reinterpret_cast<const char*>(node->name);
    for (const char* n : names)
        if (std::strcmp(name, n) == 0)
            return true;
    return false;
}

// Elements whose content is not text for a reader.
bool isHidden(const xmlNode* e) { return isNamed(e, {"script", "style", "head", "template"}); }

// Elements that start and end a line of their own.
bool isBlock(const xmlNode* e)
{
    return isNamed(e, {"p",      "br",      "div",  "li",      "ul",         "ol",     "dl",
                       "dt",     "dd",      "tr",   "table",   "blockquote", "pre",    "hr",
                       "h1",     "h2",      "h3",   "h4",      "h5",         "h6",     "section",
                       "article", "aside",  "header", "footer", "figure",    "figcaption",
                       "address", "center", "main", "nav",     "caption",    "details",
                       "summary", "form"});
}

bool isCell(const xmlNode* e) { return isNamed(e, {"td", "th"}); }

// True when the walk goes into the node's children.
bool enter(const xmlNode* node, TextCollector& out)
{
    if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
        out.text(QString::fromUtf8(reinterpret_cast<const char*>(node->content)));
        return false;
    }
    if (node->type != XML_ELEMENT_NODE || isHidden(node))
        return false;
    if (isBlock(node))
        out.lineBreak();
    else if (isCell(node))
        out.space();
    return true;
}

void leave(const xmlNode* node, TextCollector& out)
{
    if (node->type != XML_ELEMENT_NODE || isHidden(node))
        return;
    if (isBlock(node))
        out.lineBreak();
    else if (isCell(node))
        out.space();
}

// Depth first without recursion: the nesting is the feed's to choose.
void collect(const xmlDoc* doc, TextCollector& out)
{
    const xmlNode* node = doc->children;
    while (node) {
        if (enter(node, out) && node->children) {
            node = node->children;
            continue;
        }
        leave(node, out);
        while (!node->next) {
            node = node->parent;
            if (!node || node->type != XML_ELEMENT_NODE)
                return;
            leave(node, out);
        }
        node = node->next;
    }
}

// The parser knows HTML 4's names only; of the later ones, these name the
// Slovene and Croatian letters.
void decodeLaterNames(QString& text)
{
    static const std::pair<const char16_t*, const char16_t*> kNames[] = {
        {u"&ccaron;", u"\u010D"}, {u"&Ccaron;", u"\u010C"}, {u"&cacute;", u"\u0107"},
        {u"&Cacute;", u"\u0106"}, {u"&zcaron;", u"\u017E"}, {u"&Zcaron;", u"\u017D"},
        {u"&dstrok;", u"\u0111"}, {u"&Dstrok;", u"\u0110"}};
    if (!text.contains(u'&'))
        return;
    for (const auto& [name, letter] : kNames)
        text.replace(QString::fromUtf16(name), QString::fromUtf16(letter));
}

// "&#" with no digit after it is no reference, and HTML shows it as
// written; the parser would drop it with what follows.
void escapeBrokenNumericReferences(QString& text)
{
    const auto isDigit = [&text](qsizetype i, int base) { return i < text.size() && DigitValue(text[i], base) >= 0; };
    for (qsizetype at = text.indexOf(u"&#"); at >= 0; at = text.indexOf(u"&#", at + 2)) {
        const bool hex = at + 2 < text.size() && (text[at + 2] == u'x' || text[at + 2] == u'X');
        if (!(hex ? isDigit(at + 3, 16) : isDigit(at + 2, 10)))
            text.replace(at, 1, QStringLiteral("&amp;"));
    }
}

QString ReduceHtml(QString text)
{
    // Without markup or references the parser would give back the text itself.
    if (!text.contains(u'<') && !text.contains(u'&')) {
        TextCollector out;
        out.text(text);
        return out.result();
    }
    decodeLaterNames(text);
    escapeBrokenNumericReferences(text);
    // Controls cannot be shown, and a NUL would end the parse early.
    text.removeIf([](QChar c) { return c.category() == QChar::Other_Control && !c.isSpace(); });
    static std::once_flag initialised;
    std::call_once(initialised, xmlInitParser);
    const QByteArray bytes = text.toUtf8();
    // Recovering, silent, never on the network, and deaf to a <meta charset>
    // inside a description: the text is UTF-8 whatever it claims.
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                        HTML_PARSE_NONET | HTML_PARSE_NODEFDTD | HTML_PARSE_IGNORE_ENC;
    htmlDocPtr doc = htmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, "UTF-8", options);
    TextCollector out;
    if (doc) {
        collect(doc, out);
        xmlFreeDoc(doc);
    }
    return out.result();
}

}  // namespace

QString PresentText(const QString& asWritten)
{
    return ReduceHtml(DecodeXmlLayer(asWritten));
}

QString PresentLink(const QString& asWritten)
{
    return DecodeXmlLayer(asWritten).trimmed();
}

QString TitleFromDescription(const QString& shown)
{
    QString text = shown;
    text.replace(u'\n', u' ');
    if (text.size() <= kTitleFromDescriptionChars)
        return text;
    // Room for the ellipsis; the cut falls at the last space that leaves a
    // whole word, and a word longer than the line is cut where the line ends.
    const qsizetype room = kTitleFromDescriptionChars - 1;
    qsizetype cut = text[room] == u' ' ? room : text.lastIndexOf(u' ', room - 1);
    if (cut <= 0)
        cut = room;
    QString title = text.left(cut);
    while (!title.isEmpty() && (title.back() == u' ' || title.back() == u',' || title.back() == u';'
                                || title.back() == u':'))
        title.chop(1);
    return title + QChar(0x2026);
}

QString PlainTextAsWritten(const QString& text)
{
    if (!text.contains(u'&') && !text.contains(u'<') && !text.contains(u'>'))
        return text;
    QString escaped = text;
    escaped.replace(u'&', QStringLiteral("&amp;")).replace(u'<', QStringLiteral("&lt;")).replace(u'>', QStringLiteral("&gt;"));
    return escaped.prepend(kCdataOpen).append(kCdataClose);
}

CardText CardTextOf(const NewsRecord& record)
{
    return {PresentText(TrimSpaces(record.Title())), PresentText(TrimSpaces(record.PubDate())),
            PresentText(TrimSpaces(record.Description()))};
}

}  // namespace vs
