#pragma once

#include "feed/read/news_record.h"
#include "feed/read/feed_items.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

namespace vs {

// Item pictures by title; keys compare without letter case, one picture per key.
class PictureStore {
public:
    // False (and the store unchanged) when the key is present already.
    bool add(const QString& key, const QImage& picture);
    // Null image when there is none under the key.
    QImage get(const QString& key) const;
    bool contains(const QString& key) const;
    void clear();
    int count() const;

private:
    QHash<QString, QImage> byKey_;
};

// The stores of the main window, and the one shared record.
struct NewsStore {
    QStringList Items;        // packed records; positions 1..count in the API
    QList<CardText> Cards;    // what the card shows of each of Items, at the same positions
    PictureStore Pictures;
    QString FeedText;
    float CurrentIndex = 0;
    NewsRecord Record;

    void StoreRecord();               // appends PackRecord(Record) and what the card shows of it
    void StoreRead(PreparedItem&& item);  // appends an item read off the window's thread
    void LoadRecord(double position); // leaves Record alone when there is no entry
    // What the card shows of the item at that position; of Record when none is stored there.
    CardText CardAt(double position) const;
    void EmptyItems();
    void EmptyPictures();

    // SegmentCount(FeedText, "<item>"), counted once for each text.
    int FeedSegments() const;
    // FeedText := text, whose segments were counted already.
    void SetFeedText(const QString& text, int segments);

    // While a feed is taken in, its items show as they become whole: of
    // Items, the first ItemsReady have their pictures filed (or have none).
    bool TakingIn = false;
    int ItemsReady = 0;
    // T - 1, the items the slideshow picks and pages among: those of
    // FeedText (-1 for none at all), or while a feed is taken in the ones
    // ready so far.
    int ShownItems() const { return TakingIn ? ItemsReady : FeedSegments() - 1; }

private:
    mutable QString countedText_;  // shares FeedText while the count holds
    mutable int segments_ = 0;
};

}  // namespace vs
