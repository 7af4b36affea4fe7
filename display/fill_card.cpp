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
    if (!picture.isNull())
        card.Image1->setPicture(picture);
    card.Label1->setText(title);
    card.Label4->setText(TrimSpaces(record.PubDate()));
    card.Label2->setText(TrimSpaces(record.Description()));
    card.Label3->setTag(TrimSpaces(record.ItemLink()));
    card.Label3->hide();
}

QString CardLink(const NewsCard& card)
{
    return card.Label3->tag();
}

}  // namespace vs
