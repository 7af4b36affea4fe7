#include "display/fill_card.h"

#include "display/news_card.h"
#include "feed/news_store.h"
#include "feed/read/feed_date.h"

namespace vs {

void FillCard(NewsCard& card, NewsStore& news)
{
    news.LoadRecord(news.CurrentIndex);
    const NewsRecord& record = news.Record;
    // The picture is filed under the title as stored; the card shows its
    // text, made ready when the item was read, and its date on the user's
    // clock as it is now (a run may pass a change of summer time).
    const QString key = NewsStore::PictureKey(news.SourceAt(news.CurrentIndex), TrimSpaces(record.Title()));
    const QImage picture = news.Pictures.get(key);
    CardText text = news.CardAt(news.CurrentIndex);
    text.date = CardDate(text.date);
    // With one feed every card is its; of several, a reader names the source.
    if (news.Sources.isEmpty())
        text.source.clear();
    card.showItem(picture, text, TrimSpaces(record.ItemLink()));
    if (!news.Sources.isEmpty())
        card.setPictureKey(key);
}

}  // namespace vs
