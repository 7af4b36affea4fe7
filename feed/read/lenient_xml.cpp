#include "feed/read/lenient_xml.h"

#include "feed/limits.h"

#include <QVarLengthArray>

#include <array>

namespace vs {

namespace {

// How much of a text is read between two questions whether it is still wanted.
constexpr qsizetype kCancelEvery = 64 * 1024;

bool isSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// What XML 1.0 allows nowhere: the C0 controls but tab and the line ends,
// and the two noncharacters of the BMP.
bool isForbidden(char16_t c) { return (c < 0x20 && !isSpace(c)) || c == 0xFFFE || c == 0xFFFF; }

bool isAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// Names of ASCII letters, digits and ". - _", as every vocabulary a feed
// uses writes them. Letters of other scripts are XML too, but the XML
// reader's table of them is older than Unicode's: a name it would refuse
// is text here rather than an error there.
bool isNameStart(char16_t c) { return isAsciiLetter(c) || c == u'_'; }

bool isNameChar(char16_t c)
{
    return isAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-' || c == u'.';
}

size_t hashOf(QStringView name)
{
    size_t h = 2166136261u;
    for (const QChar c : name)
        h = (h ^ c.unicode()) * 16777619u;
    return h;
}

// The attribute names of one tag seen so far, for the first
// limits::kMaxAttributesPerTag of them: a table of twice as many places, so
// a name is found or placed in a step or two; a new generation empties it.
class SeenNames {
public:
    void clear() { ++generation_; }
    // False when the name was already there.
    bool insert(size_t hash, QStringView name)
    {
        for (size_t p = hash % kSlots;; p = (p + 1) % kSlots) {
            Slot& s = slots_[p];
            if (s.generation != generation_) {
                s = {generation_, hash, name};
                return true;
            }
            if (s.hash == hash && s.name == name)
                return false;
        }
    }

private:
    static constexpr size_t kSlots = 2 * limits::kMaxAttributesPerTag;
    struct Slot {
        quint64 generation = 0;
        size_t hash = 0;
        QStringView name;
    };
    std::array<Slot, kSlots> slots_{};
    quint64 generation_ = 1;
};

class Repair {
public:
    Repair(QStringView written, int maxDepth) : s_(written), n_(written.size()), maxDepth_(maxDepth)
    {
        out_.text = written.toString();
        o_ = out_.text.data();
    }

    LenientXml run(Cancelled cancelled)
    {
        qsizetype i = 0;
        qsizetype nextQuestion = kCancelEvery;
        while (i < n_) {
            if (i >= nextQuestion) {
                if (cancelled && cancelled()) {
                    out_.text.truncate(i);
                    break;
                }
                nextQuestion = i + kCancelEvery;
            }
            if (rootEnded_) {
                blank(i, n_);
                break;
            }
            if (s_[i] == u'<')
                i = markup(i);
            else
                textAt(i++);
        }
        return std::move(out_);
    }

private:
    struct Open {
        QStringView name;
        size_t hash;
        qsizetype start;
    };

    char16_t at(qsizetype i) const { return i < n_ ? s_[i].unicode() : u'\0'; }
    bool startsWith(qsizetype i, QStringView what) const { return s_.sliced(i).startsWith(what); }

    void blank(qsizetype from, qsizetype to)
    {
        for (qsizetype j = from; j < to; ++j)
            o_[j] = u' ';
    }

    // Outside every element only white space is allowed.
    void textAt(qsizetype i)
    {
        const char16_t c = s_[i].unicode();
        if (c == u'&')
            o_[i] = u'_';
        else if (isForbidden(c))
            o_[i] = u' ';
        else if (c == u']' && at(i + 1) == u']' && at(i + 2) == u'>')
            o_[i] = u'_';
        if (open_.isEmpty() && !isSpace(o_[i].unicode()))
            o_[i] = u' ';
    }

    // A '<' that starts nothing a reader takes is a character of the text.
    qsizetype stray(qsizetype i)
    {
        o_[i] = open_.isEmpty() ? u' ' : u'_';
        return i + 1;
    }

    qsizetype markup(qsizetype i)
    {
        if (startsWith(i, u"<!--")) {
            const qsizetype close = s_.indexOf(u"-->", i + 4);
            const qsizetype end = close < 0 ? n_ : close + 3;
            blank(i, end);
            return end;
        }
        if (startsWith(i, u"<![CDATA[")) {
            // A section that never ends is no section: what follows is read
            // as if it had not been opened, up to its element's end tag.
            const qsizetype close = cdataEnds_ ? s_.indexOf(u"]]>", i + 9) : -1;
            cdataEnds_ = close >= 0;
            if (close < 0)
                return stray(i);
            if (open_.isEmpty()) {
                blank(i, close + 3);
            } else {
                for (qsizetype j = i + 9; j < close; ++j)
                    if (isForbidden(s_[j].unicode()))
                        o_[j] = u' ';
            }
            return close + 3;
        }
        if (startsWith(i, u"<!DOCTYPE")) {
            const qsizetype end = doctypeEnd(i);
            blank(i, end);
            return end;
        }
        if (startsWith(i, u"<?")) {
            const qsizetype close = s_.indexOf(u"?>", i + 2);
            const qsizetype end = close < 0 ? n_ : close + 2;
            blank(i, end);
            return end;
        }
        if (at(i + 1) == u'/')
            return endTag(i);
        return startTag(i);
    }

    qsizetype doctypeEnd(qsizetype i) const
    {
        char16_t quote = 0;
        int brackets = 0;
        for (qsizetype j = i + 9; j < n_; ++j) {
            const char16_t c = s_[j].unicode();
            if (quote) {
                quote = c == quote ? 0 : quote;
            } else if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (c == u'[') {
                ++brackets;
            } else if (c == u']') {
                --brackets;
            } else if (c == u'>' && brackets <= 0) {
                return j + 1;
            }
        }
        return n_;
    }

    // A name, or two joined by one ':', starting at `i`: its end, or -1.
    qsizetype nameEnd(qsizetype i) const
    {
        if (!isNameStart(at(i)))
            return -1;
        ++i;
        bool colon = false;
        while (i < n_) {
            const char16_t c = s_[i].unicode();
            if (isNameChar(c)) {
                ++i;
            } else if (c == u':' && !colon && isNameStart(at(i + 1))) {
                colon = true;
                i += 2;
            } else {
                break;
            }
        }
        return i;
    }

    qsizetype skipSpace(qsizetype i) const
    {
        while (i < n_ && isSpace(s_[i].unicode()))
            ++i;
        return i;
    }

    qsizetype endTag(qsizetype i)
    {
        const qsizetype e = nameEnd(i + 2);
        const qsizetype close = e < 0 ? -1 : skipSpace(e);
        if (close < 0 || at(close) != u'>')
            return stray(i);
        const QStringView name = s_.sliced(i + 2, e - i - 2);
        const size_t hash = hashOf(name);
        qsizetype k = open_.size() - 1;
        while (k >= 0 && !(open_[k].hash == hash && open_[k].name == name))
            --k;
        if (k < 0)
            return stray(i);
        // Closed by an element further out, as HTML closes them.
        for (qsizetype m = open_.size() - 1; m > k; --m)
            o_[open_[m].start] = u'_';
        open_.resize(k);
        rootEnded_ = open_.isEmpty();
        return close + 1;
    }

    // One quoted attribute value from its quote at `q`: the position after
    // its closing quote, or -1 when it has none before a '<' or the end.
    qsizetype value(qsizetype q)
    {
        const char16_t quote = at(q);
        if (quote != u'"' && quote != u'\'')
            return -1;
        for (qsizetype j = q + 1; j < n_; ++j) {
            const char16_t c = s_[j].unicode();
            if (c == quote)
                return j + 1;
            if (c == u'<')
                return -1;
            if (c == u'&')
                o_[j] = u'_';
            else if (isForbidden(c))
                o_[j] = u' ';
        }
        return -1;
    }

    qsizetype startTag(qsizetype i)
    {
        const qsizetype e = nameEnd(i + 1);
        if (e < 0)
            return stray(i);
        seen_.clear();
        int attributes = 0;
        qsizetype brokenAt = -1;
        qsizetype j = e;
        qsizetype end = -1;  // after the tag's '>'
        while (brokenAt < 0) {
            const qsizetype spaceFrom = j;
            j = skipSpace(j);
            const char16_t c = at(j);
            if (c == u'>' || (c == u'/' && at(j + 1) == u'>')) {
                end = j + (c == u'>' ? 1 : 2);
                break;
            }
            const qsizetype nameStop = j > spaceFrom ? nameEnd(j) : -1;
            const qsizetype eq = nameStop < 0 ? -1 : skipSpace(nameStop);
            const qsizetype after = eq < 0 || at(eq) != u'=' ? -1 : value(skipSpace(eq + 1));
            if (after < 0) {
                brokenAt = j;
                break;
            }
            ++attributes;
            if (attributes <= limits::kMaxAttributesPerTag) {
                const QStringView name = s_.sliced(j, nameStop - j);
                if (!seen_.insert(hashOf(name), name))
                    blank(spaceFrom, after);
            }
            j = after;
        }
        if (brokenAt >= 0) {
            // The tag ends at its next '>', unless another tag starts first.
            qsizetype close = brokenAt;
            while (close < n_ && s_[close] != u'>' && s_[close] != u'<')
                ++close;
            if (at(close) != u'>')
                return stray(i);
            end = close + 1;
        }
        const bool selfClosing = end - 2 >= e && s_[end - 2] == u'/';
        const qsizetype attributesEnd = end - (selfClosing ? 2 : 1);
        if (!selfClosing && open_.size() >= maxDepth_)
            return stray(i);
        if (attributes > limits::kMaxAttributesPerTag) {
            blank(e, attributesEnd);
            out_.bareTags.append(i);
        } else if (brokenAt >= 0) {
            blank(brokenAt, attributesEnd);
        }
        if (!selfClosing) {
            const QStringView name = s_.sliced(i + 1, e - i - 1);
            open_.append({name, hashOf(name), i});
        }
        // An outermost element closed in its own tag is the whole document.
        rootEnded_ = open_.isEmpty();
        return end;
    }

    QStringView s_;
    qsizetype n_;
    qsizetype maxDepth_;
    LenientXml out_;
    QChar* o_;
    QVarLengthArray<Open, 32> open_;
    SeenNames seen_;
    bool rootEnded_ = false;
    bool cdataEnds_ = true;  // false once no "]]>" is left: never looked for again
};

}  // namespace

QStringView LenientXml::startTag(QStringView written, qsizetype after, qsizetype& hint) const
{
    const qsizetype from = after > 0 ? QStringView(text).first(after).lastIndexOf(u'<') : -1;
    if (from < 0)
        return {};
    while (hint < bareTags.size() && bareTags[hint] < from)
        ++hint;
    const bool bare = hint < bareTags.size() && bareTags[hint] == from;
    return (bare ? QStringView(text) : written).sliced(from, after - from);
}

qsizetype LenientXml::tagStartBefore(qsizetype before) const
{
    if (before < text.size() && text[before] == u'<')
        return before;
    return before > 0 && text[before - 1] == u'<' ? before - 1 : before;
}

LenientXml ReadableXml(QStringView written, int maxDepth, Cancelled cancelled)
{
    return Repair(written, maxDepth).run(cancelled);
}

}  // namespace vs
