#pragma once

#include "feed/limits.h"
#include "platform/fetcher.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <mutex>
#include <optional>

namespace vs {

// What the cache keeps of one answer: what to ask the server whether it
// changed, until when it may be used without asking, and its bytes.
struct DiskEntry {
    FetchValidators validators;
    QByteArray contentType;  // a feed's, which names its charset
    qint64 freshUntil = 0;   // seconds since 1970 UTC; from then on it is asked about
    QByteArray payload;      // a feed's bytes, or a picture as decoded for its frame (PNG)
    QString address;         // where a feed's bytes came from, after redirects: its links' base
    bool operator==(const DiskEntry&) const = default;
};

struct DiskCacheLimits {
    qint64 maxBytes = limits::kCacheMaxBytes;
    qint64 maxUnusedSeconds = limits::kCacheMaxUnusedSeconds;
    bool operator==(const DiskCacheLimits&) const = default;
};

// The user's cache between runs: one file per key in one private folder,
// each with a header (magic, format version, length, SHA-256) so that a
// damaged, cut short or foreign file is known and removed, never trusted.
// A file's modification time is its last use, on the caller's clock, and
// the least recently used go first.
//
// Blocking file work, for workers only. Threads and processes may share a
// folder: a file is replaced by a rename, so a reader gets the old file or
// the new one, whole, and one removed while it is read stays readable to
// it. A folder that cannot be used (missing, a link, another user's, on a
// full or read-only disk) only means nothing is kept.
class DiskCache {
public:
    explicit DiskCache(QString folder, DiskCacheLimits limits = {});
    const QString& folder() const { return folder_; }
    const DiskCacheLimits& limits() const { return limits_; }

    // $XDG_CACHE_HOME/vitrasol, or ~/.cache/vitrasol.
    static QString UserFolder();
    static QString FeedKey(const QString& address);
    // Pictures are kept as decoded, so their size and form (filling the
    // frame) are part of the key.
    static QString PictureKey(const QString& address, QSize decodedSize);

    // The entry of the key, its last use now; none when there is no good one.
    std::optional<DiskEntry> read(const QString& key, qint64 now) const;
    // Kept under the key, last used now, room made first by letting the
    // least recently used go. False when nothing could be kept.
    bool write(const QString& key, const DiskEntry& entry, qint64 now);
    // The entry's freshness after a "not modified": the same bytes, so only
    // their freshness and last use are written, in place. False when the
    // key has no entry.
    bool renew(const QString& key, qint64 freshUntil, qint64 now) const;
    void remove(const QString& key) const;
    // Lets go of entries unused for longer than the age limit, then of the
    // least recently used until the rest fit the size limit, and of what
    // writes of runs that died in the middle left behind.
    void trim(qint64 now);

    // The file of an entry, and the entry of a file: none when the file is
    // not a whole entry of this format for this key.
    static QString FileName(const QString& key);
    static QByteArray Encode(const QString& key, const DiskEntry& entry);
    static std::optional<DiskEntry> Decode(const QString& key, const QByteArray& file);

private:
    // Bytes of the entries after the cleaning; room is left for `incoming`.
    qint64 clean(const class OwnFolder& folder, qint64 now, qint64 incoming);

    const QString folder_;
    const DiskCacheLimits limits_;
    std::mutex mutex_;
    // The entries' bytes as last counted, plus what was written since.
    qint64 tally_ = -1;
};

// A picture as the cache keeps it: PNG, lossless and a tenth of the
// original photo, decoded again faster than the photo (see refresh_bench).
QByteArray EncodeKeptPicture(const QImage& picture);

// A worker's job after a picture's "not modified": its entry renewed, or
// kept anew when the cache let it go meanwhile.
void RenewPictureEntry(DiskCache& disk, const QString& key, const QImage& picture, const FetchValidators& validators,
                       qint64 freshUntil, qint64 now);

// A worker's job: the picture kept under the key as the cache keeps it,
// fresh until `freshUntil` (seconds since 1970 UTC; 0: asked about next
// time), last used now. False when nothing could be kept.
bool KeepPictureEntry(DiskCache& disk, const QString& key, const QImage& picture, const FetchValidators& validators,
                      qint64 freshUntil, qint64 now);

}  // namespace vs
