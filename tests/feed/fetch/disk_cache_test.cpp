// The cache between runs on a real folder: entries come back whole or not at
// all, however the file was damaged or the folder misused, within their size
// and age limits, with several writers at once.
#include "hostile_pictures.h"
#include "test_platform.h"

#include "feed/fetch/disk_cache.h"
#include "feed/fetch/picture_loader.h"
#include "platform/own_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace vs {
namespace {

constexpr qint64 kDay = 24 * 60 * 60;

class DiskCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        folder_ = home_.filePath("cache/vitrasol");
    }

    QString file(const QString& key) const { return folder_ + '/' + DiskCache::FileName(key); }
    QStringList names() const { return QDir(folder_).entryList(QDir::Files | QDir::Hidden | QDir::System); }
    qint64 bytesInFolder() const
    {
        qint64 total = 0;
        for (const QFileInfo& f : QDir(folder_).entryInfoList(QDir::Files | QDir::Hidden))
            total += f.size();
        return total;
    }
    static DiskEntry entry(const QByteArray& payload, qint64 freshUntil = 0)
    {
        return {{"\"tag\"", "Tue, 15 Dec 2026 10:00:00 GMT"}, "application/rss+xml; charset=utf-8", freshUntil,
                payload, "https://portal.test/feeds/00.xml"};
    }
    static mode_t modeOf(const QString& path)
    {
        struct stat st {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
    }

    QTemporaryDir home_;
    QString folder_;
    FakeClock clock_;
};

TEST_F(DiskCacheTest, EntriesComeBackWholeFromAPrivateFolder)
{
    DiskCache cache(folder_);
    const QString feed = DiskCache::FeedKey("http://portal.test/feeds/00.xml");
    const QString picture = DiskCache::PictureKey("http://portal.test/1.jpg", {147, 111});
    const DiskEntry feedEntry = entry("<rss>novice</rss>");
    const DiskEntry pictureEntry{{"\"p1\"", {}}, {}, clock_.wallSeconds() + 3600, QByteArray(5000, '\x89')};
    EXPECT_FALSE(cache.read(feed, clock_.wallSeconds())) << "nothing kept yet, and no folder";
    EXPECT_FALSE(QFileInfo::exists(folder_)) << "reading makes no folder";

    ASSERT_TRUE(cache.write(feed, feedEntry, clock_.wallSeconds()));
    ASSERT_TRUE(cache.write(picture, pictureEntry, clock_.wallSeconds()));
    EXPECT_EQ(cache.read(feed, clock_.wallSeconds()), feedEntry);
    EXPECT_EQ(cache.read(picture, clock_.wallSeconds()), pictureEntry);
    EXPECT_FALSE(cache.read(DiskCache::PictureKey("http://portal.test/1.jpg", {294, 222}), clock_.wallSeconds()))
        << "a picture decoded at another size is another entry";
    // Older runs kept pictures stretched to the frame under this key: one of
    // them must never show where the picture now keeps its proportions.
    ASSERT_TRUE(cache.write("picture 147x111 http://portal.test/2.jpg", pictureEntry, clock_.wallSeconds()));
    EXPECT_FALSE(cache.read(DiskCache::PictureKey("http://portal.test/2.jpg", {147, 111}), clock_.wallSeconds()))
        << "a stretched picture of an older run is not found";

    EXPECT_EQ(modeOf(home_.filePath("cache")), 0700u) << "made as the XDG rule asks";
    EXPECT_EQ(modeOf(folder_), 0700u);
    EXPECT_EQ(names().size(), 3) << names().join(' ').toStdString();
    for (const QString& name : names()) {
        EXPECT_TRUE(name.endsWith(".entry")) << name.toStdString();
        EXPECT_EQ(modeOf(folder_ + '/' + name), 0600u) << name.toStdString();
    }
}

// A file that is not a whole entry of this format for this key is never
// trusted, and goes; the other entries stay.
TEST_F(DiskCacheTest, DamagedEntriesAreIgnoredAndRemoved)
{
    const QString key = DiskCache::FeedKey("http://portal.test/feeds/00.xml");
    const QString other = DiskCache::FeedKey("http://portal.test/feeds/01.xml");
    const QByteArray good = DiskCache::Encode(key, entry(QByteArray(3000, 'x')));
    const auto withVersion = [](QByteArray file, quint32 version) {
        qToBigEndian(version, file.data() + 8);
        return file;
    };
    const struct { const char* name; QByteArray file; } cases[] = {
        {"a byte of the payload flipped", QByteArray(good).replace(good.size() - 10, 1, "y")},
        {"a byte of the checksum flipped", QByteArray(good).replace(30, 1, QByteArray(1, char(good[30] ^ 1)))},
        {"cut short by one byte", good.left(good.size() - 1)},
        {"only the header", good.left(60)},
        {"half a header", good.left(20)},
        {"empty", {}},
        {"bytes after the end", good + "tail"},
        {"an older format version", withVersion(good, 1)},
        {"a later format version", withVersion(good, 3)},
        {"another magic", QByteArray(good).replace(0, 8, "VSCACHE2")},
        {"another key's whole entry", DiskCache::Encode(other, entry("<rss/>"))},
        {"a length beyond the file", QByteArray(good).replace(12, 8, QByteArray::fromHex("7fffffffffffffff"))},
    };
    DiskCache cache(folder_);
    ASSERT_TRUE(cache.write(other, entry("<rss>ostane</rss>"), clock_.wallSeconds()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile f(file(key));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.file);
        f.close();
        EXPECT_FALSE(cache.read(key, clock_.wallSeconds()));
        EXPECT_FALSE(QFileInfo::exists(file(key))) << "left in the folder";
    }
    EXPECT_EQ(cache.read(other, clock_.wallSeconds()), entry("<rss>ostane</rss>"));
    // A pipe is not waited for: no writer will ever come.
    ASSERT_EQ(::mkfifo(QFile::encodeName(file(key)).constData(), 0600), 0);
    EXPECT_FALSE(cache.read(key, clock_.wallSeconds()));
}

// A "not modified" renews an entry's freshness in place: the same file, the
// same bytes but for the freshness, still whole to a reader; a key without
// an entry is renewed nowhere.
TEST_F(DiskCacheTest, RenewWritesOnlyTheFreshnessInPlace)
{
    DiskCache cache(folder_);
    const QString key = DiskCache::PictureKey("http://portal.test/1.jpg", {147, 111});
    const DiskEntry kept{{"\"p1\"", {}}, {}, 1000, QByteArray(5000, '\x89')};
    ASSERT_TRUE(cache.write(key, kept, clock_.wallSeconds()));
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(file(key)).constData(), &before), 0);
    QFile f(file(key));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytesBefore = f.readAll();
    f.close();

    clock_.advanceSeconds(90);
    ASSERT_TRUE(cache.renew(key, 4600, clock_.wallSeconds()));
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(file(key)).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "written in place, not replaced";
    EXPECT_EQ(after.st_mtime, clock_.wallSeconds()) << "its last use";
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytesAfter = f.readAll();
    int differing = 0;
    for (qsizetype i = 0; i < qMin(bytesBefore.size(), bytesAfter.size()); ++i)
        differing += bytesBefore[i] != bytesAfter[i] ? 1 : 0;
    EXPECT_EQ(bytesAfter.size(), bytesBefore.size());
    EXPECT_LE(differing, 8);
    DiskEntry renewed = kept;
    renewed.freshUntil = 4600;
    EXPECT_EQ(cache.read(key, clock_.wallSeconds()), renewed);
    EXPECT_FALSE(cache.renew(DiskCache::PictureKey("http://portal.test/2.jpg", {147, 111}), 1, 1));
    EXPECT_EQ(names().size(), 1);
}

// A folder that cannot be trusted only means that nothing is kept.
TEST_F(DiskCacheTest, UnusableFolderKeepsNothing)
{
    const QString real = home_.filePath("elsewhere");
    ASSERT_TRUE(QDir().mkpath(real));
    ASSERT_TRUE(QFile::link(real, home_.filePath("link")));
    QFile plain(home_.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString foreign = home_.filePath("foreign");
    ASSERT_TRUE(QDir().mkpath(foreign));
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
    }
    const struct { const char* name; QString folder; bool applies; } cases[] = {
        {"a link to a folder", home_.filePath("link"), true},
        {"a file", home_.filePath("plain"), true},
        {"below a file", home_.filePath("plain/vitrasol"), true},
        {"a relative path", "cache/vitrasol", true},
        {"none at all", QString(), true},
        {"another user's", foreign, root},
    };
    const QString key = DiskCache::FeedKey("http://portal.test/feeds/00.xml");
    for (const auto& c : cases) {
        if (!c.applies)
            continue;
        SCOPED_TRACE(c.name);
        DiskCache cache(c.folder);
        EXPECT_FALSE(cache.write(key, entry("<rss/>"), clock_.wallSeconds()));
        EXPECT_FALSE(cache.read(key, clock_.wallSeconds()));
        cache.trim(clock_.wallSeconds());
    }
    EXPECT_TRUE(QDir(real).isEmpty()) << "written through the link";
    EXPECT_TRUE(QDir(foreign).isEmpty());
    EXPECT_EQ(QFileInfo(home_.filePath("plain")).size(), 0);
}

// A folder of our own that others could enter is made private, then used.
TEST_F(DiskCacheTest, OwnFolderOpenToOthersIsMadePrivate)
{
    ASSERT_TRUE(QDir().mkpath(folder_));
    ASSERT_EQ(::chmod(QFile::encodeName(folder_).constData(), 0755), 0);
    DiskCache cache(folder_);
    const QString key = DiskCache::FeedKey("http://portal.test/feeds/00.xml");
    EXPECT_TRUE(cache.write(key, entry("<rss/>"), clock_.wallSeconds()));
    EXPECT_EQ(modeOf(folder_), 0700u);
    EXPECT_TRUE(cache.read(key, clock_.wallSeconds()));
}

// Room for three entries: a fourth lets the least recently used go, and a
// read counts as a use. The folder never holds more than the limit.
TEST_F(DiskCacheTest, SizeLimitLetsTheLeastRecentlyUsedGoFirst)
{
    const auto key = [](char c) {
        return DiskCache::PictureKey(QStringLiteral("http://p.test/%1.jpg").arg(c), {147, 111});
    };
    const qint64 entryBytes = DiskCache::Encode(key('a'), entry(QByteArray(10'000, 'p'))).size();
    DiskCache cache(folder_, {3 * entryBytes + entryBytes / 2, 7 * kDay});
    for (char c : {'a', 'b', 'c'}) {
        ASSERT_TRUE(cache.write(key(c), entry(QByteArray(10'000, 'p')), clock_.wallSeconds()));
        clock_.advanceSeconds(60);
    }
    ASSERT_TRUE(cache.read(key('a'), clock_.wallSeconds()));  // a is now the latest used
    clock_.advanceSeconds(60);
    for (char c : {'d', 'e'}) {
        ASSERT_TRUE(cache.write(key(c), entry(QByteArray(10'000, 'p')), clock_.wallSeconds()));
        EXPECT_LE(bytesInFolder(), 3 * entryBytes + entryBytes / 2);
        clock_.advanceSeconds(60);
    }
    EXPECT_FALSE(cache.read(key('b'), clock_.wallSeconds())) << "least recently used";
    EXPECT_FALSE(cache.read(key('c'), clock_.wallSeconds()));
    for (char c : {'a', 'd', 'e'})
        EXPECT_TRUE(cache.read(key(c), clock_.wallSeconds())) << c;
    EXPECT_FALSE(cache.write(key('f'), entry(QByteArray(4 * entryBytes, 'p')), clock_.wallSeconds()))
        << "larger than the whole cache";
    EXPECT_EQ(names().size(), 3);
}

// An entry goes a week after its last use, on the caller's clock; a read
// before then gives it another week.
TEST_F(DiskCacheTest, EntriesUnusedForAWeekGo)
{
    DiskCache cache(folder_);
    const QString seldom = DiskCache::FeedKey("http://portal.test/feeds/05.xml");
    const QString often = DiskCache::FeedKey("http://portal.test/feeds/00.xml");
    ASSERT_TRUE(cache.write(seldom, entry("<rss/>"), clock_.wallSeconds()));
    ASSERT_TRUE(cache.write(often, entry("<rss/>"), clock_.wallSeconds()));
    clock_.advanceSeconds(6 * kDay);
    ASSERT_TRUE(cache.read(often, clock_.wallSeconds()));
    clock_.advanceSeconds(kDay - 1);
    cache.trim(clock_.wallSeconds());
    EXPECT_EQ(names().size(), 2) << "a week to the second is not more than a week";
    clock_.advanceSeconds(2);
    cache.trim(clock_.wallSeconds());
    EXPECT_FALSE(QFileInfo::exists(file(seldom)));
    EXPECT_TRUE(QFileInfo::exists(file(often)));
    clock_.advanceSeconds(6 * kDay);
    cache.trim(clock_.wallSeconds());
    EXPECT_TRUE(names().isEmpty());
}

// A run that died in the middle of a write left its private name; a later
// one removes it once it is old, and touches nothing that is not its own.
TEST_F(DiskCacheTest, WhatADeadWriteLeftGoesByAge)
{
    ASSERT_TRUE(QDir().mkpath(folder_ + "/package-test"));
    const auto place = [&](const QString& name, qint64 ageSeconds) {
        QFile f(folder_ + '/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("half");
        f.flush();
        const QDateTime then = QDateTime::currentDateTime().addSecs(-ageSeconds);
        ASSERT_TRUE(f.setFileTime(then, QFileDevice::FileModificationTime));
    };
    place("~AbCdEfGhIjKl.part", 11 * 60);
    place("~MnOpQrStUvWx.part", 60);  // another run writing right now
    place("notes.txt", 30 * kDay);
    DiskCache(folder_).trim(clock_.wallSeconds());
    EXPECT_EQ(names().join(' '), "notes.txt ~MnOpQrStUvWx.part");
    EXPECT_TRUE(QFileInfo(folder_ + "/package-test").isDir());
}

// A full disk (here: a file size limit) keeps the old entry and leaves no
// half-written file.
TEST_F(DiskCacheTest, FullDiskKeepsTheEntryThereWas)
{
    DiskCache cache(folder_);
    const QString key = DiskCache::FeedKey("http://portal.test/feeds/00.xml");
    ASSERT_TRUE(cache.write(key, entry("<rss>stara</rss>"), clock_.wallSeconds()));
    rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = cache.write(key, entry(QByteArray(20'000, 'n')), clock_.wallSeconds());
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(cache.read(key, clock_.wallSeconds()), entry("<rss>stara</rss>"));
    EXPECT_EQ(names().size(), 1) << names().join(' ').toStdString();
}

// Two savers keep into one folder at once, the same keys and their own,
// while a third reads and the size limit lets entries go: every read is a
// whole entry one of them wrote, or none, and nothing half-written stays.
TEST_F(DiskCacheTest, TwoWritersAtOnceLeaveOnlyWholeEntries)
{
    constexpr int kRounds = 300;
    const auto payload = [](int writer, int round) {
        return QByteArray(1000 + (round * 37 + writer * 500) % 4000, char('a' + writer)) + QByteArray::number(round);
    };
    const auto sharedKey = [](int round) {
        return DiskCache::FeedKey(QStringLiteral("http://p.test/%1").arg(round % 7));
    };
    const qint64 now = clock_.wallSeconds();
    std::atomic<int> whole{0}, broken{0};
    std::atomic<bool> writing{true};
    auto writer = [&](int id) {
        DiskCache cache(folder_, {60'000, 7 * kDay});  // each saver has its own
        for (int round = 0; round < kRounds; ++round) {
            cache.write(sharedKey(round), entry(payload(id, round)), now);
            cache.write(DiskCache::FeedKey(QStringLiteral("http://own%1.test/%2").arg(id).arg(round % 11)),
                        entry(payload(id, round)), now);
        }
    };
    // Reads the files as they are, so that a part of a write would show
    // instead of being removed as damaged.
    auto reader = [&] {
        while (writing) {
            for (int k = 0; k < 7; ++k) {
                QFile f(file(sharedKey(k)));
                if (!f.open(QIODevice::ReadOnly))
                    continue;  // not written yet, or let go
                const std::optional<DiskEntry> got = DiskCache::Decode(sharedKey(k), f.readAll());
                if (!got) {
                    broken++;
                    continue;
                }
                const QByteArray& p = got->payload;
                const bool fromAWriter = !p.isEmpty() && (p[0] == 'a' || p[0] == 'b')
                    && p == payload(p[0] - 'a', p.mid(p.lastIndexOf(p[0]) + 1).toInt());
                (fromAWriter ? whole : broken)++;
            }
        }
    };
    std::thread a(writer, 0), b(writer, 1), r(reader);
    a.join();
    b.join();
    writing = false;
    r.join();
    EXPECT_EQ(broken, 0);
    EXPECT_GT(whole, 0) << "the reader never found an entry";
    DiskCache check(folder_);
    for (const QString& name : names())
        EXPECT_TRUE(name.endsWith(".entry")) << "left behind: " << name.toStdString();
    for (int k = 0; k < 7; ++k) {
        if (QFileInfo::exists(file(sharedKey(k)))) {
            EXPECT_TRUE(check.read(sharedKey(k), now)) << k;
        }
    }
}

// Pictures are kept as decoded, losslessly, and come back through the same
// walk and bounds as a download: a kept file is outside input too.
TEST(KeptPicture, ComesBackPixelForPixelAndHostileBytesAreRefused)
{
    const QImage shown = LoadPictureBytes(test::redBlue("JPEG"), kShownPictureSize, 2.0);
    ASSERT_FALSE(shown.isNull());
    const QByteArray kept = EncodeKeptPicture(shown);
    ASSERT_FALSE(kept.isEmpty());
    const QImage back = LoadPictureBytes(kept, kShownPictureSize, 2.0);
    EXPECT_EQ(back.size(), shown.size());
    EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), shown.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(back.devicePixelRatio(), 2.0);
    EXPECT_TRUE(LoadPictureBytes(test::pngClaiming(kept, 30'000, 30'000)).isNull());
    EXPECT_TRUE(LoadPictureBytes(kept.left(kept.size() / 2)).isNull());
}

}  // namespace
}  // namespace vs
