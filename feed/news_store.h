#pragma once

#include "feed/read/news_record.h"

#include <QHash>
#include <QImage>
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
    PictureStore Pictures;
    QString FeedText;
    float CurrentIndex = 0;
    NewsRecord Record;

    void StoreRecord();               // appends PackRecord(Record)
    void LoadRecord(double position); // leaves Record alone when there is no entry
    void EmptyItems();
    void EmptyPictures();
};

}  // namespace vs
