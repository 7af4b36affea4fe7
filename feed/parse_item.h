#pragma once

#include "feed/news_record.h"

#include <QString>

namespace vs {

// Fills every field of `record` from one item segment of the feed, by fixed
// markers (not as XML). The date gets Slovene day and month names.
void ParseItem(const QString& segment, NewsRecord& record);

}  // namespace vs
