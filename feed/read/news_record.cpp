#include "feed/read/news_record.h"

namespace vs {

namespace {

// A character outside the BMP is a surrogate pair, two of the field's places.
// A cut through one drops the whole pair and pads its first half's place.
QString fitted(const QString& t, int width)
{
    if (t.size() <= width)
        return t + QString(width - t.size(), QLatin1Char(' '));
    const bool splitsPair = t.at(width - 1).isHighSurrogate() && t.at(width).isLowSurrogate();
    return splitsPair ? t.left(width - 1) + QLatin1Char(' ') : t.left(width);
}

QString recordText(const NewsRecord& r)
{
    return r.Title() + r.PubDate() + r.ItemLink() + r.ImageUrl() + r.Description();
}

void setFromText(NewsRecord& r, const QString& all)
{
    qsizetype at = 0;
    auto take = [&](int width) {
        const QString part = all.mid(at, width);
        at += width;
        return part;
    };
    r.setTitle(take(NewsRecord::kTitle));
    r.setPubDate(take(NewsRecord::kPubDate));
    r.setItemLink(take(NewsRecord::kItemLink));
    r.setImageUrl(take(NewsRecord::kImageUrl));
    r.setDescription(take(NewsRecord::kDescription));
}

}  // namespace

NewsRecord::NewsRecord()
    : title_(kTitle, QChar(0)),
      pubDate_(kPubDate, QChar(0)),
      itemLink_(kItemLink, QChar(0)),
      imageUrl_(kImageUrl, QChar(0)),
      description_(kDescription, QChar(0))
{
}

void NewsRecord::setTitle(const QString& t) { title_ = fitted(t, kTitle); }
void NewsRecord::setPubDate(const QString& t) { pubDate_ = fitted(t, kPubDate); }
void NewsRecord::setItemLink(const QString& t) { itemLink_ = fitted(t, kItemLink); }
void NewsRecord::setImageUrl(const QString& t) { imageUrl_ = fitted(t, kImageUrl); }
void NewsRecord::setDescription(const QString& t) { description_ = fitted(t, kDescription); }

QString PackRecord(NewsRecord& record)
{
    // Every field holds exactly its width, so the fields fill all 4200 places,
    // and the record already holds every character the packed text holds.
    return recordText(record);
}

void UnpackRecord(NewsRecord& record, const QString& text)
{
    qsizetype length = qMin<qsizetype>(text.size(), NewsRecord::kPacked);
    if (length < text.size() && text.at(length - 1).isHighSurrogate() && text.at(length).isLowSurrogate())
        --length;  // the record keeps its own character where the pair would be cut
    if (length == 0)
        return;
    QString all = recordText(record);
    all.replace(qsizetype(0), length, text.constData(), length);
    setFromText(record, all);
}

}  // namespace vs
