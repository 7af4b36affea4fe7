/*
 * Edits INI text as a list of lines, so lines that are not set keep their exact bytes, comments
 * included. Split makes the list, Value and SetValue locate a key through the same search, and
 * Join restores the text. Lines are cut at the line feed alone and keep their "\r", which is why
 * trimming drops it and new lines may need one. Section and key names are compared byte for byte,
 * so case matters.
 */
#include "settings/ini_text.h"

namespace vs::ini {
namespace {

const QByteArray kBom = "\xEF\xBB\xBF";

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

QByteArray trimmed(QByteArray s)
{
    // With the byte order mark left on, a header on the first line would not start with '[' and
    // its section would be missed.
    if (s.startsWith(kBom))
        s.remove(0, kBom.size());
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

// The section a line opens, if it is a header.
std::optional<QByteArray> header(const QByteArray& line)
{
    const QByteArray t = trimmed(line);
    const qsizetype close = t.indexOf(']');
    if (!t.startsWith('[') || close < 0)
        return std::nullopt;
    // Text after the bracket is ignored: in "[ab] x" close is 3, so two bytes, "ab", are taken.
    return trimmed(t.mid(1, close - 1));
}

bool isComment(const QByteArray& t)
{
    return t.startsWith(';') || t.startsWith('#');
}

// Index of the key's line inside the section, -1 when absent.
qsizetype find(const Lines& l, const QByteArray& section, const QByteArray& key)
{
    bool inside = false;
    for (qsizetype i = 0; i < l.lines.size(); ++i) {
        const QByteArray& line = l.lines[i];
        if (auto h = header(line)) {
            // A section may occur more than once; the search goes on through later occurrences and
            // the first matching line wins.
            inside = *h == section;
            continue;
        }
        const QByteArray t = trimmed(line);
        const qsizetype eq = t.indexOf('=');
        if (inside && !isComment(t) && eq > 0 && trimmed(t.left(eq)) == key)
            return i;
    }
    return -1;
}

bool needsQuotes(const QString& v)
{
    if (v.isEmpty())
        return false;
    // A bare leading quote would be read back as quoting, and bare outer spaces would be trimmed
    // away. A backslash alone needs no quotes, since escapes are decoded only inside them.
    if (v.front() == u'"' || v.front().isSpace() || v.back().isSpace())
        return true;
    for (QChar c : v) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

}  // namespace

Lines Split(const QByteArray& text)
{
    Lines l;
    if (text.isEmpty())
        return l;
    l.lines = text.split('\n');
    l.finalEol = text.endsWith('\n');
    // Splitting "a\n" gives "a" and an empty piece that is no line; finalEol remembers the break
    // for Join.
    if (l.finalEol)
        l.lines.removeLast();
    if (text.contains("\r\n"))
        l.eol = "\r\n";
    return l;
}

QByteArray Join(const Lines& l)
{
    QByteArray out;
    for (qsizetype i = 0; i < l.lines.size(); ++i) {
        out += l.lines[i];
        if (i + 1 < l.lines.size() || l.finalEol)
            out += '\n';
    }
    return out;
}

std::optional<QString> Value(const Lines& l, const QByteArray& section, const QByteArray& key)
{
    const qsizetype i = find(l, section, key);
    if (i < 0)
        return std::nullopt;
    const QByteArray t = trimmed(l.lines[i]);
    // Cutting at the first '=' lets the value contain more: "k=a=b" gives "a=b".
    return DecodeValue(trimmed(t.mid(t.indexOf('=') + 1)));
}

void SetValue(Lines& l, const QByteArray& section, const QByteArray& key, const QString& v)
{
    // The line break goes on separately, so "\r\n" files keep their "\r".
    QByteArray line = key + '=' + EncodeValue(v);
    if (l.eol == "\r\n")
        line += '\r';
    // The whole line is replaced, its indentation too. Later duplicates stay, but find never gets
    // to them.
    const qsizetype at = find(l, section, key);
    if (at >= 0) {
        l.lines[at] = line;
        return;
    }
    // Append after the last non-blank line of the section's first occurrence.
    qsizetype insertAt = -1;
    bool inside = false;
    for (qsizetype i = 0; i < l.lines.size(); ++i) {
        if (auto h = header(l.lines[i])) {
            if (inside)
                break;
            inside = *h == section;
            if (inside)
                insertAt = i + 1;
        } else if (inside && !trimmed(l.lines[i]).isEmpty()) {
            // For "[A]", "x=1", "", "[B]" insertAt goes from 1 to 2, so the new key lands before
            // the blank line that separates the sections.
            insertAt = i + 1;
        }
    }
    if (insertAt >= 0) {
        l.lines.insert(insertAt, line);
        return;
    }
    // A blank line sets the new section apart, unless the text is empty or already ends with one.
    if (!l.lines.isEmpty() && !trimmed(l.lines.back()).isEmpty())
        l.lines.append(l.eol == "\r\n" ? QByteArray("\r") : QByteArray());
    l.lines.append('[' + section + ']' + (l.eol == "\r\n" ? "\r" : ""));
    l.lines.append(line);
    l.finalEol = true;
}

QByteArray EncodeValue(const QString& v)
{
    if (!needsQuotes(v))
        return v.toUtf8();
    QByteArray out = "\"";
    // Going through UTF-8 bytes is sound because the bytes of a multi-byte character never equal
    // an ASCII one.
    for (char c : v.toUtf8()) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out + '"';
}

QString DecodeValue(const QByteArray& raw)
{
    // A lone quote is too short to be a quoted value and is returned as it is.
    if (!raw.startsWith('"') || raw.size() < 2)
        return QString::fromUtf8(raw);
    QByteArray out;
    for (qsizetype i = 1; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '"')
            // Text after the closing quote means it was no quoted value after all.
            return i + 1 == raw.size() ? QString::fromUtf8(out) : QString::fromUtf8(raw);
        if (c != '\\' || i + 1 == raw.size()) {
            out += c;
            continue;
        }
        const char n = raw[++i];
        switch (n) {
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case '"':
        case '\\': out += n; break;
        // An unknown escape keeps its backslash, so a quoted "\d" stays two characters.
        default: out += '\\'; out += n;
        }
    }
    return QString::fromUtf8(raw);  // no closing quote: take the text as it stands
}

}  // namespace vs::ini
