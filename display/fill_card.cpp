#include "display/fill_card.h"

#include "display/news_card.h"
#include "feed/news_store.h"
#include "feed/read/present_text.h"

namespace vs {

void FillCard(NewsCard& card, NewsStore& news)
{
    news.LoadRecord(news.CurrentIndex);
    const NewsRecord& record = news.Record;
    // The picture is filed under the title as stored; the card shows its text.
    const QString title = TrimSpaces(record.Title());
    const QImage picture = news.Pictures.get(title);
    card.showItem(picture, PresentText(title), PresentText(TrimSpaces(record.PubDate())),
                  PresentText(TrimSpaces(record.Description())), TrimSpaces(record.ItemLink()));
}

}  // namespace vs
