#include "feed/news_store.h"

#include "feed/read/present_text.h"
#include "feed/read/text_scan.h"

#include <cmath>

namespace vs {

namespace {
QString keyOf(const QString& key) { return key.toCaseFolded(); }
}  // namespace

bool PictureStore::add(const QString& key, const QImage& picture)
{
    const QString k = keyOf(key);
    if (byKey_.contains(k))
        return false;
    byKey_.insert(k, picture);
    return true;
}

QImage PictureStore::get(const QString& key) const { return byKey_.value(keyOf(key)); }
bool PictureStore::contains(const QString& key) const { return byKey_.contains(keyOf(key)); }
void PictureStore::clear() { byKey_.clear(); }
int PictureStore::count() const { return int(byKey_.size()); }

void NewsStore::StoreRecord()
{
    Items.append(PackRecord(Record));
    Cards.append(CardTextOf(Record));
}

void NewsStore::StoreRead(PreparedItem&& item)
{
    Items.append(std::move(item.packed));
    Cards.append(std::move(item.card));
}

void NewsStore::LoadRecord(double position)
{
    QString text;
    const bool whole = std::floor(position) == position;
    if (whole && position >= 1 && position <= Items.size())
        text = Items.at(qsizetype(position) - 1);
    // An empty text leaves the record as it was.
    UnpackRecord(Record, text);
}

CardText NewsStore::CardAt(double position) const
{
    const bool whole = std::floor(position) == position;
    if (whole && position >= 1 && position <= Cards.size() && Cards.size() == Items.size())
        return Cards.at(qsizetype(position) - 1);
    return CardTextOf(Record);
}

void NewsStore::EmptyItems()
{
    Items.clear();
    Cards.clear();
}

int NewsStore::FeedSegments() const
{
    // A copy kept of the counted text shares its characters, so any change
    // to FeedText since gives it characters of its own.
    if (FeedText.constData() != countedText_.constData() || FeedText.size() != countedText_.size()) {
        segments_ = SegmentCount(FeedText, QStringLiteral("<item>"));
        countedText_ = FeedText;
    }
    return segments_;
}

void NewsStore::SetFeedText(const QString& text, int segments)
{
    FeedText = text;
    countedText_ = text;
    segments_ = segments;
}
void NewsStore::EmptyPictures() { Pictures.clear(); }

}  // namespace vs
