#pragma once

#include "feed/read/feed_items.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>
#include <memory>
#include <vector>

namespace vs {

class PictureRequests;
class RefreshView;
struct NewsStore;

// Files a feed's items into the stores on the window's thread, as the
// reader hands them over: each item's record, then its picture under its
// title once the picture is known, in item order, so the first of two equal
// titles wins as it would with one download after another. Filing runs in
// passes of a few milliseconds, each an event of its own, so keys and paints
// are answered all through, and the progress fill shows the item whose
// picture is awaited.
class TakeIn : public QObject {
    Q_OBJECT
public:
    // Files into the part of the stores of feed `source` (NewsStore::Sources).
    TakeIn(NewsStore& news, int source, RefreshView& view, PictureRequests& pictures, QObject* parent = nullptr);
    ~TakeIn() override;

    // Empties the stores for the feed `text` of `segments` segments (the
    // header and its items); `label` goes on the loading panel. With one
    // worker each item waits for the picture before it, as in a plain loop;
    // with more, items run ahead of the pictures filed by enough to keep
    // every worker busy.
    void begin(const QString& text, int segments, const QString& label, int workers);
    void add(std::vector<PreparedItem>&& items);
    // No more items will come.
    void readingEnded();
    // Files the pictures that arrived.
    void pictureAnswered() { fileArrived(); }
    // Drops what is not filed yet.
    void cancel();
    bool running() const { return running_; }

signals:
    // A picture went into Pictures under the item's title key.
    void pictureFiled(const QString& key, const QImage& picture);
    // The feed's first item is whole: its record and its picture (or none) filed.
    void firstItemReady();
    // Every item and its picture filed.
    void ended();

private:
    // An item stored whose picture is on its way or waits for its turn to be filed.
    struct Pending {
        int segment = 0;
        QString title;  // the trimmed title of the item's own record
        bool arrived = false;
        QImage picture;
    };

    bool passAllowed() const;
    void schedulePass();
    void runPass();
    void storeItem();
    void fileReady();
    void fileFront();
    void showProgress();
    void fileArrived();

    NewsStore& news_;
    const int source_;
    RefreshView& view_;
    PictureRequests& pictures_;
    bool running_ = false;
    int workers_ = 1;
    std::deque<PreparedItem> ready_;  // read, in feed order, waiting for their pass
    bool readingEnded_ = false;
    int total_ = 0;
    int nextSegment_ = 2;
    int progressShown_ = 1;  // the last segment the progress fill showed
    std::deque<std::unique_ptr<Pending>> pending_;  // in item order
    QTimer passTimer_;
};

}  // namespace vs
