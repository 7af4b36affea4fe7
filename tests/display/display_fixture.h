#pragma once

#include "feed/saver_state.h"
#include "test_platform.h"

namespace vs::test {

// Stores one item the way the refresh cycle does: through the shared record.
inline void storeItem(NewsStore& news, const QString& title, const QString& date,
                      const QString& link, const QString& description)
{
    news.Record.setTitle(title);
    news.Record.setPubDate(date);
    news.Record.setItemLink(link);
    news.Record.setImageUrl(QString());
    news.Record.setDescription(description);
    news.StoreRecord();
}

}  // namespace vs::test
