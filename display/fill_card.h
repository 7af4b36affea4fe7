#pragma once

namespace vs {

class NewsCard;
struct NewsStore;

// Fills the card with the item at CurrentIndex: load the record, then the
// picture stored under its trimmed title (or none), title, date,
// description, the link, and the footer hidden. The caller shows the card
// and clears its picture beforehand.
void FillCard(NewsCard& card, NewsStore& news);

}  // namespace vs
