#pragma once

#include "platform/spaces.h"

#include <QString>

namespace vs {

// The one fixed-width item record. Every field holds exactly its width in
// UTF-16 code units, the characters of a QString; assigning keeps the first W
// and pads with spaces. A character outside the BMP takes two places, and a
// cut never splits it: a pair that would not fit whole is left out.
class NewsRecord {
public:
    static constexpr int kTitle = 300, kPubDate = 300, kItemLink = 300, kImageUrl = 300,
                         kDescription = 3000, kPacked = 4200;

    NewsRecord();  // every character NUL

    const QString& Title() const { return title_; }
    const QString& PubDate() const { return pubDate_; }
    const QString& ItemLink() const { return itemLink_; }
    const QString& ImageUrl() const { return imageUrl_; }
    const QString& Description() const { return description_; }

    void setTitle(const QString& t);
    void setPubDate(const QString& t);
    void setItemLink(const QString& t);
    void setImageUrl(const QString& t);
    void setDescription(const QString& t);

private:
    QString title_, pubDate_, itemLink_, imageUrl_, description_;
};

// What a card shows of an item: its title, date (as the record keeps it;
// the card reads it when it shows it) and description as text, ready to
// paint, and what it says of where the item comes from.
struct CardText {
    QString title;
    QString date;
    QString description;
    QString site;  // the host of the feed's address, which the footer prompt names; empty for none
    // The feed's own title, by which a screen reader names a card of one of
    // several feeds; empty for none.
    QString source;
    bool operator==(const CardText&) const = default;
};

// The 4200-character packed form, the fields one after the other; every
// character survives, and the record holds what the packed text holds.
QString PackRecord(NewsRecord& record);
// Overwrites the first min(length, 4200) characters of the record's layout.
void UnpackRecord(NewsRecord& record, const QString& text);

}  // namespace vs
