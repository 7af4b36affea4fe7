#include "feed/news_record.h"

#include "feed/win1250.h"

namespace vs {

namespace {

QString fitted(const QString& t, int width)
{
    return t.size() >= width ? t.left(width) : t + QString(width - t.size(), QLatin1Char(' '));
}

QByteArray recordBytes(const NewsRecord& r)
{
    return EncodeWin1250(r.Title() + r.PubDate() + r.ItemLink() + r.ImageUrl() + r.Description());
}

void setFromBytes(NewsRecord& r, const QByteArray& bytes)
{
    const QString all = DecodeWin1250(bytes);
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
    // Every field holds exactly its width, so the bytes fill all 4200 places.
    const QByteArray bytes = recordBytes(record);
    // Leave the record holding what was stored: characters outside the code
    // page turn to '?' in both, and picture keys taken later agree with the item.
    setFromBytes(record, bytes);
    return DecodeWin1250(bytes);
}

void UnpackRecord(NewsRecord& record, const QString& text)
{
    const qsizetype length = qMin<qsizetype>(text.size(), NewsRecord::kPacked);
    if (length == 0)
        return;
    QByteArray bytes = recordBytes(record);
    bytes.replace(0, length, EncodeWin1250(text.left(length)));
    setFromBytes(record, bytes);
}

}  // namespace vs
