#include "feed/read/cut_at_text.h"

#include "feed/read/xml_layer.h"

namespace vs {

namespace {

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

}  // namespace

QString CutAtText(const QString& asWritten, qsizetype width)
{
    if (asWritten.size() <= width)
        return asWritten;
    const QList<Decoded> shown = DecodedWithPlaces(asWritten, width);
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

}  // namespace vs
