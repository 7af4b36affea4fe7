#include "display/fill_card.h"

#include "display/news_card.h"
#include "feed/news_store.h"

namespace vs {

void FillCard(NewsCard& card, NewsStore& news)
{
    news.LoadRecord(news.CurrentIndex);
    const NewsRecord& record = news.Record;
    // The picture is filed under the title as stored; the card shows its
    // text, made ready when the item was read.
    const QString key = NewsStore::PictureKey(news.SourceAt(news.CurrentIndex), TrimSpaces(record.Title()));
    const QImage picture = news.Pictures.get(key);
    const CardText text = news.CardAt(news.CurrentIndex);
    card.showItem(picture, text.title, text.date, text.description, TrimSpaces(record.ItemLink()));
    if (!news.Sources.isEmpty())
        card.setPictureKey(key);
}

}  // namespace vs
