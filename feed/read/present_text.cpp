#include "feed/read/present_text.h"

#include <QList>

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>
#include <mutex>

namespace vs {

namespace {

// --- The XML layer: what a feed's own syntax wraps around the text ---

const QString kCdataOpen = QStringLiteral("<![CDATA[");
const QString kCdataClose = QStringLiteral("]]>");

// The longest reference decoded: "&#x10FFFF;" and the five XML names fit.
constexpr qsizetype kLongestReference = 10;

void appendCodePoint(QString& out, char32_t code)
{
    // NUL, a surrogate or a number past Unicode cannot be a character.
    if (code == 0 || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        code = 0xFFFD;
    out += QString::fromUcs4(&code, 1);
}

// 0 to base - 1, or -1 for anything that is not such a digit.
int digitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    int value = -1;
    if (u >= u'0' && u <= u'9')
        value = u - u'0';
    else if (u >= u'a' && u <= u'f')
        value = u - u'a' + 10;
    else if (u >= u'A' && u <= u'F')
        value = u - u'A' + 10;
    return value < base ? value : -1;
}

// The name between '&' and ';': true when it is a reference XML defines.
bool appendReference(QString& out, QStringView name)
{
    static const std::pair<const char16_t*, char16_t> kNamed[] = {
        {u"amp", u'&'}, {u"lt", u'<'}, {u"gt", u'>'}, {u"quot", u'"'}, {u"apos", u'\''}};
    for (const auto& [n, c] : kNamed) {
        if (name == QStringView(n)) {
            out += QChar(c);
            return true;
        }
    }
    if (name.size() < 2 || name[0] != u'#')
        return false;
    const bool hex = name[1] == u'x';
    const QStringView digits = name.mid(hex ? 2 : 1);
    if (digits.isEmpty())
        return false;
    char32_t code = 0;  // at most eight digits: no overflow
    for (const QChar d : digits) {
        const int value = digitValue(d, hex ? 16 : 10);
        if (value < 0)
            return false;
        code = code * (hex ? 16 : 10) + char32_t(value);
    }
    appendCodePoint(out, code);
    return true;
}

// Outside CDATA: the five XML entities and character references; anything
// else after '&' (a stray '&', an HTML name) stays as written for the HTML layer.
void appendDecoded(QString& out, QStringView text)
{
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype amp = text.indexOf(u'&', from);
        if (amp < 0) {
            out += text.mid(from);
            return;
        }
        out += text.mid(from, amp - from);
        const qsizetype semi = text.mid(amp + 1, kLongestReference).indexOf(u';');
        if (semi > 0 && appendReference(out, text.mid(amp + 1, semi))) {
            from = amp + semi + 2;
        } else {
            out += u'&';
            from = amp + 1;
        }
    }
}

// One character of a text as the XML layer gives it to the HTML layer,
// with the characters of the text as written it comes from.
struct Decoded {
    char16_t c;
    qsizetype from;  // in the text as written
};

// DecodeXmlLayer's walk, keeping where each character came from, for the
// characters that start at or before `last`.
QList<Decoded> decodedWithPlaces(QStringView text, qsizetype last)
{
    QList<Decoded> out;
    bool inCdata = false;
    for (qsizetype i = 0; i < text.size() && i <= last;) {
        if (!inCdata && text.sliced(i).startsWith(kCdataOpen)) {
            inCdata = true;
            i += kCdataOpen.size();
        } else if (inCdata && text.sliced(i).startsWith(kCdataClose)) {
            inCdata = false;
            i += kCdataClose.size();
        } else if (!inCdata && text[i] == u'&') {
            const qsizetype semi = text.mid(i + 1, kLongestReference).indexOf(u';');
            QString reference;
            if (semi > 0 && appendReference(reference, text.mid(i + 1, semi))) {
                for (const QChar c : reference)
                    out.append({c.unicode(), i});
                i += semi + 2;
            } else {
                out.append({u'&', i++});
            }
        } else {
            out.append({text[i].unicode(), i++});
        }
    }
    return out;
}

bool startsBlockTag(const QList<Decoded>& shown, qsizetype lt);

// Whether a word that ends before the tag at `lt` ends there: the tag shows
// as a line break, or (an inline tag, such as the end of a <b>) a space or
// the text's end follows it.
bool endsWordBefore(const QList<Decoded>& shown, qsizetype lt)
{
    char16_t quote = 0;
    qsizetype k = lt + 1;
    for (; k < shown.size(); ++k) {
        const char16_t c = shown[k].c;
        if (quote)
            quote = c == quote ? 0 : quote;
        else if (c == u'"' || c == u'\'')
            quote = c;
        else if (c == u'>')
            break;
    }
    return k + 1 >= shown.size() || QChar::isSpace(char32_t(shown[k + 1].c)) || startsBlockTag(shown, lt);
}

// Tags whose start shows as a line break: a word ends before them.
bool startsBlockTag(const QList<Decoded>& shown, qsizetype lt)
{
    QString name;
    for (qsizetype k = lt + 1; k < shown.size() && name.size() < 12; ++k) {
        const QChar c(shown[k].c);
        if (c == u'/' && name.isEmpty())
            continue;
        if (!c.isLetterOrNumber())
            break;
        name += c.toLower();
    }
    static const char16_t* const kBlocks[] = {u"p",  u"br", u"div", u"li", u"ul", u"ol", u"tr",    u"td",
                                              u"h1", u"h2", u"h3",  u"h4", u"h5", u"h6", u"table", u"blockquote",
                                              u"figure", u"section"};
    for (const char16_t* block : kBlocks)
        if (name == QStringView(block))
            return true;
    return false;
}

QString DecodeXmlLayer(const QString& text)
{
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype open = text.indexOf(kCdataOpen, from);
        appendDecoded(out, QStringView(text).mid(from, open < 0 ? -1 : open - from));
        if (open < 0)
            break;
        const qsizetype inside = open + kCdataOpen.size();
        const qsizetype close = text.indexOf(kCdataClose, inside);
        // A field cut at its width can end inside its CDATA section.
        out += QStringView(text).mid(inside, close < 0 ? -1 : close - inside);
        if (close < 0)
            break;
        from = close + kCdataClose.size();
    }
    return out;
}

// --- The HTML layer ---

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
    const auto isDigit = [&text](qsizetype i, int base) { return i < text.size() && digitValue(text[i], base) >= 0; };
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

QString CutAtText(const QString& asWritten, qsizetype width)
{
    if (asWritten.size() <= width)
        return asWritten;
    const QList<Decoded> shown = decodedWithPlaces(asWritten, width);
    enum class In { Text, Tag, Comment, Entity } in = In::Text;
    char16_t quote = 0;
    qsizetype wordEnd = -1;  // the last cut before a space or a line's end, after a word
    qsizetype safe = 0;      // the last cut outside every tag and entity
    bool afterWord = false;
    const auto at = [&shown](qsizetype k) { return k < shown.size() ? shown[k].c : u'\0'; };
    const auto isAlnum = [](char16_t c) { return c < 0x80 && QChar::isLetterOrNumber(char32_t(c)); };
    for (qsizetype k = 0; k < shown.size(); ++k) {
        const char16_t c = shown[k].c;
        const qsizetype from = shown[k].from;
        if (in == In::Tag) {
            if (quote)
                quote = c == quote ? 0 : quote;
            else if (c == u'"' || c == u'\'')
                quote = c;
            else if (c == u'>')
                in = In::Text;
            continue;
        }
        if (in == In::Comment) {
            if (c == u'>' && k >= 2 && at(k - 1) == u'-' && at(k - 2) == u'-')
                in = In::Text;
            continue;
        }
        if (in == In::Entity) {
            if (c == u';' || !(isAlnum(c) || c == u'#')) {
                in = In::Text;
                afterWord = true;
            }
            if (c == u';')
                continue;
        }
        if (from > width)
            break;
        if (!QChar::isLowSurrogate(c))
            safe = from;
        const char16_t next = at(k + 1);
        if (QChar::isSpace(char32_t(c))) {
            if (afterWord)
                wordEnd = from;
            afterWord = false;
        } else if (c == u'<' && (QChar::isLetter(char32_t(next)) || next == u'/' || next == u'!' || next == u'?')) {
            if (afterWord && endsWordBefore(shown, k))
                wordEnd = from;
            const bool comment = next == u'!' && at(k + 2) == u'-' && at(k + 3) == u'-';
            in = comment ? In::Comment : In::Tag;
            quote = 0;
        } else if (c == u'&' && (isAlnum(next) || next == u'#')) {
            in = In::Entity;
        } else {
            afterWord = true;
        }
    }
    return asWritten.left(wordEnd >= 0 ? wordEnd : safe);
}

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
    return kCdataOpen + escaped + kCdataClose;
}

CardText CardTextOf(const NewsRecord& record)
{
    return {PresentText(TrimSpaces(record.Title())), PresentText(TrimSpaces(record.PubDate())),
            PresentText(TrimSpaces(record.Description()))};
}

}  // namespace vs
