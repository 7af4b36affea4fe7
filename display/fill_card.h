#pragma once

namespace vs {

class NewsCard;
struct NewsStore;

// Fills the card with the item at CurrentIndex: load the record, then the
// picture stored under its trimmed title (or none), the text of its title,
// date and description (what CardAt gives; the date read in the user's
// local time, CardDate), the link as stored, and the footer hidden. The
// caller shows the card and clears its picture beforehand.
void FillCard(NewsCard& card, NewsStore& news);

}  // namespace vs
