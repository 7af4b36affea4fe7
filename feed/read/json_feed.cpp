#include "feed/read/json_feed.h"

#include "feed/limits.h"
#include "feed/read/present_text.h"

#include <QByteArrayView>

#include <cstring>

namespace vs {

namespace {

// --- JSON's structure, read leniently ---

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void appendUtf8(QByteArray& out, char32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// A cursor over JSON text that never fails: it reads values, skips them
// whole (their brackets counted, nothing kept) and leaves an object or array
// that turned out broken at its end, so a reader can go on past what it could
// not read. Every step moves on by at least a byte, or tells the end.
class JsonScan {
public:
    explicit JsonScan(QByteArrayView json) : json_(json) {}

    // The next byte that is not white space; '\0' at the end.
    char peek()
    {
        while (at_ < json_.size() && isSpace(json_[at_]))
            ++at_;
        return atEnd() ? '\0' : json_[at_];
    }
    bool atEnd() const { return at_ >= json_.size(); }
    void take() { ++at_; }

    // Past the value at the cursor: a string, an object or array with all it
    // holds, or a word (a number, true, null, or something JSON has not).
    // Nothing when the cursor is on what ends a value. False when the text
    // ends inside it.
    bool skipValue()
    {
        const char c = peek();
        if (c == '"')
            return skipString();
        if (c == '{' || c == '[') {
            take();
            return leave(1);
        }
        while (!atEnd() && !isSpace(json_[at_]) && !std::memchr(",:]}\"{[", json_[at_], 7))
            ++at_;
        return !atEnd();
    }

    // Past the end of the object or array the cursor is `depth` deep in.
    bool leave(int depth)
    {
        while (!atEnd()) {
            const char c = json_[at_];
            if (c == '"') {
                if (!skipString())
                    return false;
                continue;
            }
            ++at_;
            if (c == '{' || c == '[')
                ++depth;
            else if ((c == '}' || c == ']') && --depth == 0)
                return true;
        }
        return false;
    }

    // The string at the cursor, its first `bound` characters decoded (the
    // rest passed over); nothing when the text ends inside it. Bytes that are
    // not UTF-8 become U+FFFD, as a lone surrogate does.
    std::optional<QString> string(qsizetype bound)
    {
        // Every character is at most four bytes: this many hold `bound` of
        // them and a sequence cut at the end, which left() then drops.
        const qsizetype keep = 4 * bound + 4;
        QByteArray utf8;
        ++at_;  // the opening quote
        for (;;) {
            const qsizetype run = runLength();
            if (utf8.size() < keep)
                utf8.append(json_.data() + at_, qMin(run, keep - utf8.size()));
            at_ += run;
            if (atEnd())
                return std::nullopt;
            if (json_[at_++] == '"')
                return QString::fromUtf8(utf8).left(bound);
            if (atEnd())
                return std::nullopt;
            const char escaped = json_[at_++];
            if (utf8.size() < keep)
                appendEscaped(utf8, escaped);
        }
    }

private:
    // Bytes from the cursor before the next quote or backslash.
    qsizetype runLength() const
    {
        qsizetype end = at_;
        while (end < json_.size() && json_[end] != '"' && json_[end] != '\\')
            ++end;
        return end - at_;
    }

    bool skipString()
    {
        ++at_;
        for (;;) {
            at_ += runLength();
            if (atEnd())
                return false;
            if (json_[at_] == '"') {
                ++at_;
                return true;
            }
            at_ += 2;  // a backslash and what it escapes
        }
    }

    // The four hex digits at the cursor as a number; -1 when they are not.
    int hex4()
    {
        if (json_.size() - at_ < 4)
            return -1;
        int value = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hexValue(json_[at_ + i]);
            if (digit < 0)
                return -1;
            value = value * 16 + digit;
        }
        at_ += 4;
        return value;
    }

    // What follows a backslash; an escape JSON does not have stands for the
    // character after the backslash.
    void appendEscaped(QByteArray& out, char escaped)
    {
        switch (escaped) {
        case 'b': out += '\b'; return;
        case 'f': out += '\f'; return;
        case 'n': out += '\n'; return;
        case 'r': out += '\r'; return;
        case 't': out += '\t'; return;
        case 'u': break;
        default: out += escaped; return;
        }
        const int unit = hex4();
        if (unit < 0) {
            out += 'u';
            return;
        }
        char32_t code = char32_t(unit);
        if (unit >= 0xD800 && unit <= 0xDBFF && json_.sliced(at_).startsWith("\\u")) {
            const qsizetype before = at_;
            at_ += 2;
            const int low = hex4();
            if (low >= 0xDC00 && low <= 0xDFFF)
                code = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(low) - 0xDC00);
            else
                at_ = before;  // not its other half: read on its own
        }
        appendUtf8(out, code >= 0xD800 && code <= 0xDFFF ? char32_t(0xFFFD) : code);
    }

    QByteArrayView json_;
    qsizetype at_ = 0;
};

// Keys are compared whole; none of those read is longer than this.
constexpr qsizetype kKeyChars = 16;

// The members of the object whose '{' was just taken, each key handed to
// `member`, which reads or skips its value and tells whether the text goes
// on. A member that is no "key": value ends the object there: it is left at
// its end, and what was read of it stands. False when the text ends first.
template <typename Member>
bool readObject(JsonScan& scan, Member member)
{
    for (;;) {
        const char c = scan.peek();
        if (scan.atEnd())
            return false;
        if (c == '}' || c == ',') {
            scan.take();
            if (c == '}')
                return true;
            continue;
        }
        if (c != '"')
            return scan.leave(1);
        const std::optional<QString> key = scan.string(kKeyChars);
        if (!key)
            return false;
        if (scan.peek() != ':')
            return scan.leave(1);
        scan.take();
        if (!member(*key))
            return false;
    }
}

// A string member's value; empty when the value is of another kind.
bool readText(JsonScan& scan, QString& text, qsizetype bound)
{
    if (scan.peek() != '"') {
        text.clear();
        return scan.skipValue();
    }
    const std::optional<QString> read = scan.string(bound);
    text = read.value_or(QString()).trimmed();
    return read.has_value();
}

// --- JSON Feed as RSS 2.0 text ---

struct JsonItem {
    QString title, url, published, modified, image, banner, html, text, summary;
};

bool readItemMember(JsonScan& scan, JsonItem& item, const QString& key)
{
    const std::pair<const char16_t*, QString*> shortTexts[] = {
        {u"title", &item.title}, {u"url", &item.url}, {u"date_published", &item.published},
        {u"date_modified", &item.modified}, {u"image", &item.image}, {u"banner_image", &item.banner}};
    const std::pair<const char16_t*, QString*> longTexts[] = {
        {u"content_html", &item.html}, {u"content_text", &item.text}, {u"summary", &item.summary}};
    for (const auto& [name, text] : shortTexts)
        if (key == QStringView(name))
            return readText(scan, *text, limits::kMaxJsonShortChars);
    for (const auto& [name, text] : longTexts)
        if (key == QStringView(name))
            return readText(scan, *text, limits::kMaxItemChars);
    return scan.skipValue();
}

QString escapedXml(QString text)
{
    return text.replace(u'&', QStringLiteral("&amp;"))
        .replace(u'<', QStringLiteral("&lt;"))
        .replace(u'>', QStringLiteral("&gt;"))
        .replace(u'"', QStringLiteral("&quot;"));
}

// A plain text inside <description>, which is escaped HTML: escaped twice.
QString plainDescription(QString text)
{
    text.replace(u'&', QStringLiteral("&amp;")).replace(u'<', QStringLiteral("&lt;")).replace(u'>', QStringLiteral("&gt;"));
    return escapedXml(text);
}

// Short fields first: a long description is what the item's bound cuts.
QString itemText(const JsonItem& item)
{
    QString out = QStringLiteral("<item>");
    if (!item.title.isEmpty())
        out += QStringLiteral("<title>") + PlainTextAsWritten(item.title) + QStringLiteral("</title>");
    if (!item.url.isEmpty())
        out += QStringLiteral("<link>") + escapedXml(item.url) + QStringLiteral("</link>");
    const QString& date = item.published.isEmpty() ? item.modified : item.published;
    if (!date.isEmpty())
        out += QStringLiteral("<pubDate>") + escapedXml(date) + QStringLiteral("</pubDate>");
    const QString& image = item.image.isEmpty() ? item.banner : item.image;
    if (!image.isEmpty())
        out += QStringLiteral("<enclosure url=\"") + escapedXml(image) + QStringLiteral("\" type=\"image/*\"/>");
    QString description = escapedXml(item.html);
    if (description.isEmpty())
        description = plainDescription(item.text.isEmpty() ? item.summary : item.text);
    if (!description.isEmpty())
        out += QStringLiteral("<description>") + description + QStringLiteral("</description>");
    return out + QStringLiteral("</item>\n");
}

// What the feed's object holds, read member by member.
struct JsonFeedRead {
    QString version;
    QString title;
    bool hasItems = false;
    QString items;  // each as RSS text, in feed order
    int itemCount = 0;
};

// The elements of an items array whose '[' was just taken. Those that are
// no objects are passed over; an item the text ends inside is left out.
// Items past the bounds are skipped whole, so the members after the array
// are still found. False when the text ends first.
bool readItems(JsonScan& scan, JsonFeedRead& feed, Cancelled cancelled)
{
    for (;;) {
        const char c = scan.peek();
        if (scan.atEnd() || (cancelled && cancelled()))
            return false;
        if (c == ']') {
            scan.take();
            return true;
        }
        const bool room = feed.itemCount < limits::kMaxItems && feed.items.size() < limits::kMaxJsonFeedTextChars;
        if (c != '{' || !room) {
            if (c == ',' || c == ':' || c == '}')
                scan.take();
            else if (!scan.skipValue())
                return false;
            continue;
        }
        scan.take();
        JsonItem item;
        if (!readObject(scan, [&](const QString& key) { return readItemMember(scan, item, key); }))
            return false;
        feed.items += itemText(item);
        ++feed.itemCount;
    }
}

bool readFeedMember(JsonScan& scan, JsonFeedRead& feed, const QString& key, Cancelled cancelled)
{
    if (key == u"version")
        return readText(scan, feed.version, limits::kMaxJsonShortChars);
    if (key == u"title")
        return readText(scan, feed.title, limits::kMaxJsonShortChars);
    if (key == u"items" && scan.peek() == '[') {
        scan.take();
        feed.hasItems = true;
        return readItems(scan, feed, cancelled);
    }
    return scan.skipValue();
}

bool isJsonFeed(const JsonFeedRead& feed, const QByteArray& contentType)
{
    const bool declared = feed.version.startsWith(u"https://jsonfeed.org/version/1")
        || feed.version.startsWith(u"http://jsonfeed.org/version/1");
    const bool served = contentType.split(';').first().trimmed().toLower() == "application/feed+json";
    return (declared || served) && feed.hasItems;
}

}  // namespace

std::optional<QString> JsonFeedText(const QByteArray& bytes, const QByteArray& contentType, Cancelled cancelled)
{
    QByteArrayView json(bytes);
    if (json.startsWith("\xEF\xBB\xBF"))
        json = json.sliced(3);
    JsonScan scan(json);
    // Anything but an object is no JSON Feed, and costs no reading.
    if (scan.peek() != '{')
        return std::nullopt;
    scan.take();
    JsonFeedRead feed;
    // Where the text breaks off, what was read before stands.
    readObject(scan, [&](const QString& key) { return readFeedMember(scan, feed, key, cancelled); });
    if (!isJsonFeed(feed, contentType))
        return std::nullopt;
    return QStringLiteral("<rss version=\"2.0\"><channel><title>") + PlainTextAsWritten(feed.title)
           + QStringLiteral("</title>\n") + feed.items + QStringLiteral("</channel></rss>\n");
}

}  // namespace vs
