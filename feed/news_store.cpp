/*
 * Files pictures under case-folded keys and keeps items as packed strings that pass in and out
 * through the one shared Record.
 */
#include "feed/news_store.h"

#include <cmath>

namespace vs {

namespace {
QString keyOf(const QString& key) { return key.toCaseFolded(); }
}  // namespace

bool PictureStore::add(const QString& key, const QImage& picture)
{
    const QString k = keyOf(key);
    // The first picture under a key stays; insert alone would replace it.
    if (byKey_.contains(k))
        return false;
    byKey_.insert(k, picture);
    return true;
}

QImage PictureStore::get(const QString& key) const { return byKey_.value(keyOf(key)); }
bool PictureStore::contains(const QString& key) const { return byKey_.contains(keyOf(key)); }
void PictureStore::clear() { byKey_.clear(); }
int PictureStore::count() const { return int(byKey_.size()); }

void NewsStore::StoreRecord() { Items.append(PackRecord(Record)); }

void NewsStore::LoadRecord(double position)
{
    QString text;
    // With 3 items, position 1 reads index 0 and 3 reads index 2, while 0, 2.5 and 4 find nothing.
    const bool whole = std::floor(position) == position;
    if (whole && position >= 1 && position <= Items.size())
        text = Items.at(qsizetype(position) - 1);
    // An empty text leaves the record as it was.
    UnpackRecord(Record, text);
}

void NewsStore::EmptyItems() { Items.clear(); }
void NewsStore::EmptyPictures() { Pictures.clear(); }

}  // namespace vs
