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
    // Lets go of the pictures whose key `source` names (NewsStore::PictureKey).
    void removeSource(int source);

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
    // ready so far; with several feeds, those of every one.
    int ShownItems() const;
    // What the arrow keys page through: T - 1 of one feed; with several, every
    // item stored (a picture still on its way fills the card when it comes).
    int PagedItems() const { return Sources.isEmpty() ? ShownItems() : int(Items.size()); }

    // Several feeds at once: where each one's items lie in Items, in the
    // order of the settings (the channel's or Link's first), and the offline
    // item, when there is one, as a source of its own after them. Empty for
    // one feed, whose part is the stores above themselves.
    struct Source {
        int first = 0;  // its first item, 0-based in Items
        int count = 0;  // its items there
        int ready = 0;  // of those, the first ones whole (while taken in)
        bool takingIn = false;
        bool offline = false;
        QString feedText;  // the text last taken in
        int shown() const { return takingIn ? ready : count; }
    };
    QList<Source> Sources;

    // One feed's part of the stores; source 0 of one feed is FeedText, Items
    // and Pictures themselves. A take-in empties the feed's items and
    // pictures and sets its text; its items are then stored, and become
    // whole, one by one, the first first.
    void BeginTakeIn(int source, const QString& text, int segments);
    void StoreFor(int source, PreparedItem&& item);
    bool AddPictureFor(int source, const QString& title, const QImage& picture);
    int MarkReady(int source);  // gives how many of its items are whole
    void EndTakeIn(int source);
    const QString& TextOf(int source) const;
    // Where an item's picture is filed: its trimmed title, marked with the
    // number of any source but the first, so that two feeds' equal titles
    // keep pictures of their own.
    static QString PictureKey(int source, const QString& title);
    // The source of the item at that position; 0 with one feed or none there.
    int SourceAt(double position) const;

private:
    void removeItems(int source);
    mutable QString countedText_;  // shares FeedText while the count holds
    mutable int segments_ = 0;
};

}  // namespace vs
