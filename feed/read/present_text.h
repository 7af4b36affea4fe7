#pragma once

#include "feed/read/news_record.h"

#include <QString>

namespace vs {

// What a card shows of a field as the feed wrote it, in any format: CDATA
// markers dropped, XML entities and character references decoded, and the
// result read as HTML (an RSS description is escaped HTML) and reduced to
// text: HTML's named entities decoded, tags, comments and script and style
// content dropped, each paragraph and line break one '\n', every other run
// of white space (no-break spaces too) one space, nothing at either end.
// A plain title such as "AT&T" or "a < b" stays as it is.
QString PresentText(const QString& asWritten);

// The article address as written, decoded the same way (CDATA markers,
// XML entities, character references) and trimmed of white space; markup
// is not looked for. The Space key's ';' to '&' step comes after this.
QString PresentLink(const QString& asWritten);

// What the card shows of a record: PresentText of its trimmed title, date
// and description.
CardText CardTextOf(const NewsRecord& record);

// A title line holds about 37 characters of the card's title font (Arial
// 15.75 pt bold in Label1's 397 pixels: 37 to 39 of ordinary text measured);
// a title made from a description keeps to that, "…" included.
inline constexpr int kTitleFromDescriptionChars = 36;

// The title of an item that has none: the first words of what its card
// shows as description, cut at a word's end with "…" appended when cut.
QString TitleFromDescription(const QString& shown);

// A plain text as a field is written so that PresentText shows exactly it:
// as it is when it holds no markup characters, else HTML-escaped in CDATA.
QString PlainTextAsWritten(const QString& text);

}  // namespace vs
