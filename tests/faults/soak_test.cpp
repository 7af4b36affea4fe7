// A simulated day of the running saver: a refresh every minute against a feed
// that is new every time, the item changes and prompts in between. The
// memory in use must not grow from the first hour to the last.
#include "controls.h"
#include "fault_fixture.h"
#include "feed_fixtures.h"

#include "display/news_card.h"
#include "feed/fetch/temp_registry.h"

#include <QFile>
#include <cstdio>
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

namespace vs {
namespace {

// A portal whose feed changes on every download: five items with new
// titles, each with a picture. Thread-safe: the picture workers call it too.
class ChangingPortal final : public Fetcher {
public:
    static constexpr int kItems = 5;

    ChangingPortal()
    {
        const QColor colours[kItems] = {Qt::red, Qt::green, Qt::blue, Qt::cyan, Qt::magenta};
        for (int i = 0; i < kItems; ++i)
            pictures_[i] = test::JpegBytes(colours[i], {320, 240});
    }

    // The pictures never change under their addresses: asked about with
    // their tag, they are answered "not modified", as a portal would.
    FetchResult fetch(const QString& address, const QString& file, const FetchValidators& send) override
    {
        const bool picture = address.startsWith("http://portal.test/pic-");
        if (picture && send.etag == kPictureTag)
            return {FetchOutcome::NotModified, send};
        if (!downloadToFile(address, file))
            return {};
        return {FetchOutcome::Stored, {picture ? kPictureTag : QByteArray(), {}}};
    }

    bool downloadToFile(const QString& address, const QString& file) override
    {
        QByteArray body;
        if (address == feedUrl()) {
            const int n = ++feeds_;
            QList<test::FeedItem> items;
            for (int i = 0; i < kItems; ++i)
                items.append({"Novica " + QByteArray::number(i) + " osvežitev " + QByteArray::number(n),
                              "http://portal.test/pic-" + QByteArray::number(i) + ".jpg"});
            body = test::FeedBytes(items);
        } else if (address.startsWith("http://portal.test/pic-")) {
            body = pictures_[address.mid(23, 1).toInt() % kItems];
        } else {
            return false;
        }
        QFile f(file);
        return f.open(QIODevice::NewOnly) && f.write(body) == body.size();
    }

    static QString feedUrl() { return QStringLiteral("http://portal.test/feeds/00.xml"); }
    static inline const QByteArray kPictureTag = "\"slika\"";
    int feeds() const { return feeds_; }

private:
    QByteArray pictures_[kItems];
    std::atomic<int> feeds_{0};
};

// Bytes the allocator has handed out and not had back, mapped blocks included.
qint64 MemoryInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return qint64(m.uordblks + m.hblkhd);
}

qint64 ResidentBytes()
{
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

// Ticks the engine every few simulated seconds through one simulated hour.
void RunHour(test::FaultRun& run)
{
    constexpr int kTickSeconds = 5;
    for (int t = 0; t < 3600; t += kTickSeconds) {
        run.clock.advanceSeconds(kTickSeconds);
        ASSERT_TRUE(run.tickAndWait()) << "a refresh never ended";
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST(Soak, DayOfMinuteRefreshesKeepsMemoryFlat)
{
    if (test::kUnderAsan)
        GTEST_SKIP() << "AddressSanitizer keeps freed memory in quarantine and finds leaks itself";
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    test::FaultRun run(temp.path() + '/', ChangingPortal::feedUrl());
    ChangingPortal portal;
    run.fetchFrom(portal);
    run.state.settings.RefreshMinutes = 0;  // every minute boundary passed
    run.state.settings.ChangeSeconds = 20;

    RunHour(run);
    const qint64 firstHour = MemoryInUse();
    const qint64 firstResident = ResidentBytes();
    for (int hour = 2; hour <= 24; ++hour)
        RunHour(run);
    const qint64 lastHour = MemoryInUse();
    const qint64 lastResident = ResidentBytes();

    // One refresh a minute, and the cards kept changing in between.
    EXPECT_GE(portal.feeds(), 24 * 60 - 1);
    EXPECT_EQ(run.state.news.Items.size(), ChangingPortal::kItems);
    EXPECT_EQ(run.state.news.Pictures.count(), ChangingPortal::kItems);
    // The day ended on a refresh or a change; the next change shows a card.
    run.clock.advanceSeconds(qint64(run.state.settings.ChangeSeconds) + 1);
    run.engine->tick();
    EXPECT_TRUE(test::Child<NewsCard>(run.main(), "Picture1").isVisible());
    EXPECT_TRUE(test::Child<ImageBox>(run.main(), "Image1").hasPicture());
    EXPECT_FALSE(run.session->hasEnded());
    EXPECT_EQ(test::FilesIn(temp.path()), QStringList());
    EXPECT_EQ(TrackedTempFileCount(), 0);

    const double growth = double(lastHour - firstHour) / double(firstHour);
    std::printf("soak | %d feeds | in use after hour 1: %lld B, after hour 24: %lld B (%+.2f %%) | "
                "resident %lld -> %lld B\n",
                portal.feeds(), static_cast<long long>(firstHour), static_cast<long long>(lastHour),
                growth * 100, static_cast<long long>(firstResident), static_cast<long long>(lastResident));
    EXPECT_LT(std::abs(growth), 0.10);
}

}  // namespace
}  // namespace vs
