#include "feed/read/item_xml.h"

#include "feed/limits.h"
#include "feed/read/item_start.h"
#include "feed/read/present_text.h"
#include "feed/read/start_tag.h"
#include "feed/read/xml_text.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <array>

namespace vs {

namespace {

QString attributeOf(QStringView tag, const char* name) { return RawAttribute(tag, QLatin1StringView(name)); }

// Blank as a card would show it: a CDATA section of spaces is no text either.
bool isBlank(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.sliced(i).startsWith(u"<![CDATA[")) {
            i += 8;
        } else if (text.sliced(i).startsWith(u"]]>")) {
            i += 2;
        } else if (!text[i].isSpace()) {
            return false;
        }
    }
    return true;
}

// Text elements of an item, in the order of preference of each field.
enum Field {
    Title, DcTitle,
    PubDate, DcDate, Published, Issued, Created, Updated, Modified, TermsIssued, TermsCreated, TermsModified,
    TermsDate,
    Link,
    Description, ContentEncoded, Summary, Content, DcDescription, MediaDescription,
    FieldCount
};

struct FieldName {
    Vocabulary vocabulary;
    const char16_t* local;
};

const std::array<FieldName, FieldCount> kFieldNames = {{
    {Vocabulary::Feed, u"title"},          {Vocabulary::DublinCore, u"title"},
    {Vocabulary::Feed, u"pubDate"},        {Vocabulary::DublinCore, u"date"},    {Vocabulary::Feed, u"published"},
    {Vocabulary::Feed, u"issued"},         {Vocabulary::Feed, u"created"},       {Vocabulary::Feed, u"updated"},
    {Vocabulary::Feed, u"modified"},       {Vocabulary::DcTerms, u"issued"},     {Vocabulary::DcTerms, u"created"},
    {Vocabulary::DcTerms, u"modified"},    {Vocabulary::DcTerms, u"date"},
    {Vocabulary::Feed, u"link"},
    {Vocabulary::Feed, u"description"},    {Vocabulary::Content, u"encoded"},    {Vocabulary::Feed, u"summary"},
    {Vocabulary::Feed, u"content"},        {Vocabulary::DublinCore, u"description"},
    {Vocabulary::Media, u"description"},
}};

int fieldOf(Vocabulary vocabulary, QStringView local)
{
    for (int f = 0; f < FieldCount; ++f)
        if (kFieldNames[f].vocabulary == vocabulary && local == QStringView(kFieldNames[f].local))
            return f;
    return -1;
}

// How a text element says its text is written (Atom's type, Atom 0.3's mode).
enum class TextKind {
    AsWritten,   // escaped HTML, inline XHTML, or plain text as RSS writes it
    Literal,     // type="text": no markup in it, so no picture either
    Base64,      // Atom 0.3's mode="base64", of HTML or XHTML
    Base64Text,  // ... of plain text
};

TextKind textKindOf(QStringView tag)
{
    const QString type = attributeOf(tag, "type").trimmed().toLower();
    const bool plain = type == u"text" || type == u"text/plain";
    if (attributeOf(tag, "mode").trimmed().compare(u"base64", Qt::CaseInsensitive) == 0)
        return plain ? TextKind::Base64Text : TextKind::Base64;
    return plain ? TextKind::Literal : TextKind::AsWritten;
}

// Decoded HTML in one CDATA section, which the card reads as it stands (a
// "]]>" inside is split over two sections); decoded plain text as any plain text.
QString fromBase64(const QString& asWritten, TextKind kind)
{
    const QString decoded = QString::fromUtf8(QByteArray::fromBase64(UnescapedXml(asWritten).toLatin1()));
    if (kind == TextKind::Base64Text)
        return PlainTextAsWritten(decoded);
    return QStringLiteral("<![CDATA[") + QString(decoded).replace(QStringLiteral("]]>"), QStringLiteral("]]]]><![CDATA[>"))
        + QStringLiteral("]]>");
}

struct Text {
    QString value;
    TextKind kind = TextKind::AsWritten;
    QUrl base;
};

struct Picture {
    QString url;
    QUrl base;
};

struct Pictures {
    Picture enclosure, groupDefault, media, thumbnail, itunes;
    int mediaWidth = -1;

    // True when the element gives its address as its text, which see() then
    // gets at the element's end.
    static bool addressIsText(Vocabulary vocabulary, QStringView local, QStringView tag)
    {
        return vocabulary == Vocabulary::Media && (local == u"content" || local == u"thumbnail")
            && attributeOf(tag, "url").trimmed().isEmpty();
    }

    void see(Vocabulary vocabulary, QStringView local, QStringView tag, const QUrl& base, const QString& text = {})
    {
        const auto attr = [tag](const char* name) { return attributeOf(tag, name); };
        if (vocabulary == Vocabulary::Feed && local == u"enclosure") {
            const QString url = attr("url");
            if (enclosure.url.isEmpty() && IsPicture(url, attr("type"), {}, attr("width"), attr("height")))
                enclosure = {url, base};
        } else if (vocabulary == Vocabulary::Feed && local == u"link" && attr("rel") == u"enclosure") {
            const QString href = attr("href");
            if (enclosure.url.isEmpty() && IsPicture(href, attr("type")))
                enclosure = {href, base};
        } else if (vocabulary == Vocabulary::Media && local == u"content") {
            const QString url = text.isEmpty() ? attr("url") : text;
            const QString width = attr("width");
            if (!IsPicture(url, attr("type"), attr("medium"), width, attr("height")))
                return;
            // A group names the size it means for readers; else the widest makes the best card.
            if (groupDefault.url.isEmpty() && attr("isDefault").trimmed().compare(u"true", Qt::CaseInsensitive) == 0)
                groupDefault = {url, base};
            if (width.toInt() > mediaWidth) {
                media = {url, base};
                mediaWidth = width.toInt();
            }
        } else if (vocabulary == Vocabulary::Media && local == u"thumbnail") {
            const QString url = text.isEmpty() ? attr("url") : text;
            if (thumbnail.url.isEmpty() && !url.trimmed().isEmpty()
                && IsPicture(url, QStringLiteral("image/"), {}, attr("width"), attr("height")))
                thumbnail = {url, base};
        } else if (vocabulary == Vocabulary::Itunes && local == u"image") {
            const QString href = attr("href");
            if (itunes.url.isEmpty() && !href.trimmed().isEmpty() && !IsCounterOrAdvert(href))
                itunes = {href, base};
        }
    }

    Picture best() const
    {
        for (const Picture* p : {&enclosure, &groupDefault, &media, &thumbnail, &itunes})
            if (!p->url.trimmed().isEmpty())
                return *p;
        return {};
    }
};

// A whole CDATA section alone is unwrapped; anything else stays as written.
QString withoutWholeCdata(const QString& text)
{
    const QString t = text.trimmed();
    if (t.startsWith(u"<![CDATA[") && t.endsWith(u"]]>") && t.indexOf(u"]]>") == t.size() - 3)
        return t.mid(9, t.size() - 12);
    return text;
}

// As cut, a segment is "item>..." (the portal's "<item>"), or "item>"
// followed by the start tag the mark was written in front of.
bool isMarked(QStringView segment)
{
    return segment.startsWith(u"item><") && ItemStartAt(segment, 5) == ItemStart::Unmarked;
}

using Fields = std::array<Text, FieldCount>;

// Each field from the first of its elements that holds something; every
// description text that may be HTML for the pictures.
void chooseFields(const Fields& fields, ItemElements& out)
{
    for (int f : {Title, DcTitle})
        if (out.title.isEmpty() && !isBlank(fields[f].value))
            out.title = fields[f].value;
    for (int f = PubDate; f <= TermsDate; ++f)
        if (out.date.isEmpty() && !isBlank(fields[f].value))
            out.date = fields[f].value;
    out.link = fields[Link].value;
    out.linkBase = fields[Link].base;
    for (int f = Description; f <= MediaDescription; ++f) {
        const Text& text = fields[f];
        if (isBlank(text.value))
            continue;
        if (out.description.isEmpty())
            out.description = text.kind == TextKind::AsWritten ? withoutWholeCdata(text.value) : text.value;
        if (text.kind != TextKind::Literal && text.kind != TextKind::Base64Text)
            out.texts.append({text.value, text.base});
    }
}

// One item read element by element, from the reader's offsets into the
// lenient copy, which are offsets into the text as written too.
class ItemReader {
public:
    ItemReader(QStringView written, const LenientXml& xml, const FeedContext& context)
        : written_(written), xml_(xml), scope_(context.namespaces), bases_{context.base}
    {
    }

    void start(QStringView qualifiedName, qsizetype after)
    {
        const QStringView tag = xml_.startTag(written_, after, bare_);
        const int mark = scope_.mark();
        ForEachDeclarationOf(tag, [this](QStringView p, QStringView u) { scope_.declare(p, u); });
        QStringView local;
        const Vocabulary vocabulary = scope_.resolve(qualifiedName, local);
        const int base = baseFor(tag);
        if (open_.isEmpty())
            out_.base = bases_[base];
        const bool textPicture = Pictures::addressIsText(vocabulary, local, tag);
        if (!textPicture)
            pictures_.see(vocabulary, local, tag, bases_[base]);
        const bool inGroup = open_.size() == 2 && open_.last().group;
        int field = open_.size() == 1 || inGroup ? fieldOf(vocabulary, local) : -1;
        if (inGroup && field != MediaDescription)
            field = -1;
        if (field == Link && fields_[Link].value.isEmpty())
            linkOf(tag, bases_[base]);
        const bool group = vocabulary == Vocabulary::Media && local == u"group";
        open_.append({field, after, mark, field >= 0 ? textKindOf(tag) : TextKind::AsWritten, group, base,
                      textPicture ? tag : QStringView(), vocabulary, local});
    }

    // True when the item itself has ended.
    bool end(qsizetype before, qsizetype after)
    {
        const Open done = open_.takeLast();
        scope_.undo(done.scope);
        // An element closed in its own start tag ends where it began.
        const qsizetype end = after == before ? done.contentStart : xml_.tagStartBefore(before);
        if (done.field >= 0)
            keep(done, end);
        if (!done.pictureTag.isEmpty())
            pictures_.see(done.vocabulary, done.local, done.pictureTag, bases_[done.base],
                          written_.mid(done.contentStart, end - done.contentStart).trimmed().toString());
        while (bases_.size() - 1 > (open_.isEmpty() ? 0 : open_.last().base))
            bases_.removeLast();
        return open_.isEmpty();
    }

    // Reading stopped short of the item's end at `at`: an item too long to
    // read whole, or broken off, keeps what its open fields held up to there.
    void stop(qsizetype at)
    {
        for (const Open& o : open_)
            if (o.field >= 0)
                keep(o, at);
    }

    ItemElements result()
    {
        chooseFields(fields_, out_);
        const Picture picture = pictures_.best();
        out_.picture = picture.url;
        out_.pictureBase = picture.base;
        return out_;
    }

private:
    struct Open {
        int field;
        qsizetype contentStart;
        int scope;  // the declarations before its own
        TextKind kind;
        bool group;  // a media:group, whose description counts as the item's
        int base;    // in bases_
        QStringView pictureTag;  // a picture whose address is its text
        Vocabulary vocabulary;
        QStringView local;
    };

    // The base in effect inside the element of `tag`, in bases_.
    int baseFor(QStringView tag)
    {
        if (const QUrl own = XmlBaseOf(tag, bases_.last()); own != bases_.last())
            bases_.append(own);
        return int(bases_.size()) - 1;
    }

    // Atom's alternate (or rel-less) href; else the element's text, at its end.
    void linkOf(QStringView tag, const QUrl& base)
    {
        const QString href = attributeOf(tag, "href");
        const QString rel = attributeOf(tag, "rel");
        if (!href.isEmpty() && (rel.isEmpty() || rel == u"alternate"))
            fields_[Link] = {href, TextKind::AsWritten, base};
    }

    void keep(const Open& o, qsizetype end)
    {
        Text& field = fields_[o.field];
        if (!isBlank(field.value) || end < o.contentStart)
            return;
        const QString raw = written_.mid(o.contentStart, end - o.contentStart).toString();
        const QUrl& base = bases_[o.base];
        switch (o.kind) {
        case TextKind::AsWritten: field = {raw, o.kind, base}; break;
        // Plain text holds no markup, whatever its characters look like.
        case TextKind::Literal: field = {PlainTextAsWritten(UnescapedXml(raw)), o.kind, base}; break;
        case TextKind::Base64:
        case TextKind::Base64Text: field = {fromBase64(raw, o.kind), o.kind, base}; break;
        }
    }

    QStringView written_;
    const LenientXml& xml_;
    NamespaceScope scope_;
    Fields fields_;
    Pictures pictures_;
    ItemElements out_;
    QList<Open> open_;  // one entry per element open, the item itself first
    QList<QUrl> bases_;  // one for each xml:base open, the feed's first
    qsizetype bare_ = 0;
};

}  // namespace

ItemElements ItemElementsOf(QStringView segment, const FeedContext& context, Cancelled cancelled)
{
    const QStringView kept = segment.first(std::min<qsizetype>(segment.size(), limits::kMaxItemChars));
    // A marked segment holds its item's start tag; the portal's lacks the '<'.
    QString prefixed;
    const QStringView written = isMarked(kept) ? kept.sliced(5) : QStringView(prefixed = QLatin1Char('<') + kept.toString());
    const LenientXml xml = ReadableXml(written, limits::kMaxItemDepth, cancelled);
    if (cancelled && cancelled())
        return {};
    QXmlStreamReader reader(xml.text);
    reader.setNamespaceProcessing(false);
    ItemReader item(written, xml, context);
    qsizetype before = 0;  // the reader's offset before the token just read
    for (int tokens = 1; !reader.atEnd(); ++tokens) {
        const auto token = reader.readNext();
        const qsizetype after = reader.characterOffset();
        if (token == QXmlStreamReader::StartElement) {
            item.start(reader.qualifiedName(), after);
        } else if (token == QXmlStreamReader::EndElement) {
            if (item.end(before, after))
                break;
        } else if (reader.hasError()) {
            // The text ran out, where the item was cut or the feed ends
            // before the item does: what came is kept.
            const bool ranOut = reader.error() == QXmlStreamReader::PrematureEndOfDocumentError;
            item.stop(ranOut ? xml.text.size() : xml.tagStartBefore(before));
            break;
        }
        before = after;
        if (cancelled && tokens % 1024 == 0 && cancelled())
            return {};
    }
    return item.result();
}

QString PictureOfEnclosure(QStringView tag)
{
    const QString url = attributeOf(tag, "url");
    return IsPicture(url, attributeOf(tag, "type"), {}, attributeOf(tag, "width"), attributeOf(tag, "height"))
               ? url
               : QString();
}

}  // namespace vs
