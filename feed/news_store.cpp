/*
 * Holds the packed items, their card texts and the pictures, for one feed or several. With Sources
 * empty the stores belong whole to a single feed; otherwise each source owns one unbroken run of
 * Items and Cards, and adding or removing there shifts the runs after it. A take-in goes from
 * BeginTakeIn through StoreFor and MarkReady to EndTakeIn, and ShownItems follows its progress.
 * Items and Cards must change together, because a position means the same item in both.
 */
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

void PictureStore::removeSource(int source)
{
    // The mark ends in a separator, so source 1 does not also match the keys of source 10. Source
    // 0 files under bare titles, so its keys are the ones without a leading separator.
    const QString mark = keyOf(NewsStore::PictureKey(source, QString()));
    byKey_.removeIf([&](const auto& entry) {
        const bool marked = entry.key().startsWith(QChar(0x1F));
        return source == 0 ? !marked : entry.key().startsWith(mark);
    });
}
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
    // Position 2 reads index 1, while 0 or 1.5 finds nothing.
    if (whole && position >= 1 && position <= Items.size())
        text = Items.at(qsizetype(position) - 1);
    // An empty text leaves the record as it was.
    UnpackRecord(Record, text);
}

CardText NewsStore::CardAt(double position) const
{
    const bool whole = std::floor(position) == position;
    // Both lists are public, so unequal sizes mean the positions no longer agree, and Record
    // answers instead.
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
    // Sharing the characters with FeedText lets the next FeedSegments see the same pointer and
    // size and skip the count.
    countedText_ = text;
    segments_ = segments;
}
void NewsStore::EmptyPictures() { Pictures.clear(); }

int NewsStore::ShownItems() const
{
    if (Sources.isEmpty())
        return TakingIn ? ItemsReady : FeedSegments() - 1;
    int shown = 0;
    for (const Source& source : Sources)
        shown += source.shown();
    return shown;
}

QString NewsStore::PictureKey(int source, const QString& title)
{
    if (source == 0)
        return title;
    // A unit separator cannot stand in a trimmed title of any feed.
    return QChar(0x1F) + QString::number(source) + QChar(0x1F) + title;
}

int NewsStore::SourceAt(double position) const
{
    const qsizetype at = qsizetype(position) - 1;
    for (int k = 0; k < Sources.size(); ++k) {
        // With runs of 3 and 2 items, position 4 gives index 3, which falls in source 1. An empty
        // run matches nothing.
        if (at >= Sources[k].first && at < Sources[k].first + Sources[k].count)
            return k;
    }
    return 0;
}

void NewsStore::removeItems(int k)
{
    Source& source = Sources[k];
    Items.remove(source.first, source.count);
    Cards.remove(source.first, source.count);
    // Closes the gap: with counts 3, 2 and 4, emptying source 1 moves the first of source 2 from 5
    // to 3. The emptied source keeps its own first, where its new items will go.
    for (int later = k + 1; later < Sources.size(); ++later)
        Sources[later].first -= source.count;
    source.count = 0;
    source.ready = 0;
}

void NewsStore::BeginTakeIn(int k, const QString& text, int segments)
{
    if (Sources.isEmpty()) {
        EmptyItems();
        EmptyPictures();
        SetFeedText(text, segments);
        TakingIn = true;
        ItemsReady = 0;
        return;
    }
    // Needs the old count, so it runs before any new item is stored; it also zeroes ready, so the
    // source shows nothing at first.
    removeItems(k);
    Pictures.removeSource(k);
    Sources[k].feedText = text;
    Sources[k].takingIn = true;
}

void NewsStore::StoreFor(int k, PreparedItem&& item)
{
    if (Sources.isEmpty()) {
        StoreRead(std::move(item));
        return;
    }
    Source& source = Sources[k];
    // One past the run's end, which keeps the feed's order and pushes the later runs up by one.
    const qsizetype at = source.first + source.count;
    Items.insert(at, std::move(item.packed));
    Cards.insert(at, std::move(item.card));
    ++source.count;
    for (int later = k + 1; later < Sources.size(); ++later)
        ++Sources[later].first;
}

bool NewsStore::AddPictureFor(int k, const QString& title, const QImage& picture)
{
    return Pictures.add(PictureKey(Sources.isEmpty() ? 0 : k, title), picture);
}

int NewsStore::MarkReady(int k)
{
    if (Sources.isEmpty())
        return ++ItemsReady;
    // Only a count, so items must become whole in stored order for the first ready ones to be the
    // right ones.
    return ++Sources[k].ready;
}

void NewsStore::EndTakeIn(int k)
{
    if (Sources.isEmpty()) {
        TakingIn = false;
        return;
    }
    Sources[k].takingIn = false;
    Sources[k].ready = Sources[k].count;
}

const QString& NewsStore::TextOf(int k) const
{
    return Sources.isEmpty() ? FeedText : Sources[k].feedText;
}


}  // namespace vs
