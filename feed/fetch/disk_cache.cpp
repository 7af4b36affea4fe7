#include "feed/fetch/disk_cache.h"

#include "platform/own_folder.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QImageWriter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtEndian>

#include <algorithm>

namespace vs {

namespace {

// The header: magic, format version, body length, SHA-256 of the body, and
// the freshness, outside the digest so that a "not modified" renews it in
// place instead of writing the entry again (a field read old or new is
// either way a freshness the server gave).
constexpr char kMagic[8] = {'V', 'S', 'C', 'A', 'C', 'H', 'E', '\x1a'};
constexpr quint32 kFormatVersion = 2;
constexpr qsizetype kDigestBytes = 32;
constexpr qsizetype kFreshOffset = sizeof kMagic + 4 + 8 + kDigestBytes;
constexpr qsizetype kHeaderBytes = kFreshOffset + 8;

QByteArray freshField(qint64 freshUntil)
{
    char number[8];
    qToBigEndian(freshUntil, number);
    return QByteArray(number, 8);
}

const QString kEntrySuffix = QStringLiteral(".entry");

bool isEntryName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{32}\\.entry$"));
    return pattern.match(name).hasMatch();
}

QByteArray digest(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

}  // namespace

DiskCache::DiskCache(QString folder, DiskCacheLimits limits) : folder_(std::move(folder)), limits_(limits) {}

QString DiskCache::UserFolder()
{
    // The XDG rule: $XDG_CACHE_HOME when it is an absolute path, else ~/.cache.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return base.isEmpty() ? QString() : QDir(base).filePath(QStringLiteral("vitrasol"));
}

QString DiskCache::FeedKey(const QString& address) { return QStringLiteral("feed ") + address; }

// "filled": cut to the frame's proportions. Runs before it kept pictures
// stretched under "picture WxH address"; those are simply not found, and go
// with the age limit.
QString DiskCache::PictureKey(const QString& address, QSize decodedSize)
{
    return QStringLiteral("picture filled %1x%2 ").arg(decodedSize.width()).arg(decodedSize.height()) + address;
}

QString DiskCache::FileName(const QString& key)
{
    return QString::fromLatin1(digest(key.toUtf8()).left(16).toHex()) + kEntrySuffix;
}

QByteArray DiskCache::Encode(const QString& key, const DiskEntry& entry)
{
    QByteArray body;
    {
        QDataStream out(&body, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << key << entry.validators.etag << entry.validators.lastModified << entry.contentType << entry.address
            << entry.payload;
    }
    QByteArray file(kMagic, sizeof kMagic);
    char number[8];
    qToBigEndian(kFormatVersion, number);
    file.append(number, 4);
    qToBigEndian(quint64(body.size()), number);
    file.append(number, 8);
    file += digest(body);
    file += freshField(entry.freshUntil);
    return file + body;
}

std::optional<DiskEntry> DiskCache::Decode(const QString& key, const QByteArray& file)
{
    if (file.size() < kHeaderBytes || !file.startsWith(QByteArray::fromRawData(kMagic, sizeof kMagic)))
        return std::nullopt;
    const char* header = file.constData() + sizeof kMagic;
    if (qFromBigEndian<quint32>(header) != kFormatVersion)
        return std::nullopt;
    const QByteArray body = file.mid(kHeaderBytes);
    if (qFromBigEndian<quint64>(header + 4) != quint64(body.size())
        || digest(body) != QByteArray::fromRawData(header + 12, kDigestBytes))
        return std::nullopt;
    QDataStream in(body);
    in.setVersion(QDataStream::Qt_6_0);
    QString kept;
    DiskEntry entry;
    in >> kept >> entry.validators.etag >> entry.validators.lastModified >> entry.contentType >> entry.address
        >> entry.payload;
    entry.freshUntil = qFromBigEndian<qint64>(header + 4 + 8 + kDigestBytes);
    // The key inside guards against a whole entry under another's name.
    if (in.status() != QDataStream::Ok || !in.atEnd() || kept != key)
        return std::nullopt;
    return entry;
}

std::optional<DiskEntry> DiskCache::read(const QString& key, qint64 now) const
{
    const std::unique_ptr<OwnFolder> folder = OwnFolder::open(folder_, false);
    if (!folder)
        return std::nullopt;
    const QString name = FileName(key);
    QByteArray file;
    if (!folder->read(name, limits::kCacheEntryMaxBytes, file, now))
        return std::nullopt;
    std::optional<DiskEntry> entry = Decode(key, file);
    if (!entry)
        folder->remove(name);
    return entry;
}

bool DiskCache::write(const QString& key, const DiskEntry& entry, qint64 now)
{
    const QByteArray file = Encode(key, entry);
    if (file.size() > limits_.maxBytes || file.size() > limits::kCacheEntryMaxBytes)
        return false;
    const std::unique_ptr<OwnFolder> folder = OwnFolder::open(folder_, true);
    if (!folder)
        return false;
    const std::lock_guard lock(mutex_);
    // Counted again only when the tally says it would not fit: another run
    // may have let entries go, and an entry replaced counted twice.
    if (tally_ < 0 || tally_ + file.size() > limits_.maxBytes)
        tally_ = clean(*folder, now, file.size());
    if (!folder->replace(FileName(key), file, now))
        return false;
    tally_ += file.size();
    return true;
}

bool DiskCache::renew(const QString& key, qint64 freshUntil, qint64 now) const
{
    const std::unique_ptr<OwnFolder> folder = OwnFolder::open(folder_, false);
    return folder && folder->overwrite(FileName(key), kFreshOffset, freshField(freshUntil), now);
}

void DiskCache::remove(const QString& key) const
{
    if (const std::unique_ptr<OwnFolder> folder = OwnFolder::open(folder_, false))
        folder->remove(FileName(key));
}

void DiskCache::trim(qint64 now)
{
    const std::unique_ptr<OwnFolder> folder = OwnFolder::open(folder_, false);
    if (!folder)
        return;
    folder->removeOldParts(limits::kCachePartStaleSeconds);
    const std::lock_guard lock(mutex_);
    tally_ = clean(*folder, now, 0);
}

qint64 DiskCache::clean(const OwnFolder& folder, qint64 now, qint64 incoming)
{
    QList<OwnFolder::File> entries = folder.files();
    entries.removeIf([](const OwnFolder::File& f) { return !isEntryName(f.name); });
    // Least recently used first; of two used at once, the larger first.
    std::sort(entries.begin(), entries.end(), [](const OwnFolder::File& a, const OwnFolder::File& b) {
        return a.modified != b.modified ? a.modified < b.modified : a.bytes > b.bytes;
    });
    qint64 total = 0;
    for (const OwnFolder::File& f : entries)
        total += f.bytes;
    for (const OwnFolder::File& f : entries) {
        const bool unused = f.modified < now - limits_.maxUnusedSeconds;
        if (!unused && total + incoming <= limits_.maxBytes)
            break;
        if (folder.remove(f.name))
            total -= f.bytes;
    }
    return total;
}

QByteArray EncodeKeptPicture(const QImage& picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // Quality 80, a light compression: a fifth larger than Qt's default
    // file in a quarter of its time (refresh_bench prints both).
    writer.setQuality(80);
    return writer.write(picture) ? bytes : QByteArray();
}

void RenewPictureEntry(DiskCache& disk, const QString& key, const QImage& picture, const FetchValidators& validators,
                       qint64 freshUntil, qint64 now)
{
    if (!disk.renew(key, freshUntil, now))
        KeepPictureEntry(disk, key, picture, validators, freshUntil, now);
}

bool KeepPictureEntry(DiskCache& disk, const QString& key, const QImage& picture, const FetchValidators& validators,
                      qint64 freshUntil, qint64 now)
{
    const QByteArray png = EncodeKeptPicture(picture);
    return !png.isEmpty() && disk.write(key, {validators, {}, freshUntil, png}, now);
}

}  // namespace vs
