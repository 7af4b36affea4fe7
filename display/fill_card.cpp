#include "display/fill_card.h"

#include "display/news_card.h"
#include "feed/news_store.h"

namespace vs {

void FillCard(NewsCard& card, NewsStore& news)
{
    news.LoadRecord(news.CurrentIndex);
    const NewsRecord& record = news.Record;
    const QString title = TrimSpaces(record.Title());
    const QImage picture = news.Pictures.get(title);
    card.showItem(picture, title, TrimSpaces(record.PubDate()), TrimSpaces(record.Description()),
                  TrimSpaces(record.ItemLink()));
}

}  // namespace vs
