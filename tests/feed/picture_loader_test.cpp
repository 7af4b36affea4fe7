#include "feed/fetch/picture_loader.h"

#include "feed/limits.h"
#include "hostile_pictures.h"
#include "process_memory.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ctime>

namespace vs {
namespace {

using test::gifScreen;
using test::progressive;
using test::progressiveClaiming;
using test::withScans;

// Left half red, right half blue, so a stretched result can be checked.
QByteArray encoded(const char* format, QSize size = {600, 400})
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::blue);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width() / 2; ++x)
            img.setPixel(x, y, qRgb(255, 0, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, format, 90);
    return bytes;
}

// A baseline JPEG whose frame header claims another size.
QByteArray withClaimedSize(const QByteArray& jpeg, int width, int height)
{
    return test::claimingSize(jpeg, "\xFF\xC0", width, height);
}

// An EXIF-like header segment right after the start marker that carries a
// whole thumbnail, end marker included, as cameras write it.
QByteArray withThumbnail(const QByteArray& jpeg)
{
    const QByteArray payload = QByteArray("Exif\0\0", 6) + encoded("jpg", {16, 12});
    const int length = int(payload.size()) + 2;
    const QByteArray segment = QByteArray("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xFF) + payload;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// The file cut some bytes into the last scan of the main picture, and
// always short of its end marker.
QByteArray cutInLastScan(const QByteArray& jpeg, int into = 100)
{
    return jpeg.left(qMin(jpeg.lastIndexOf("\xFF\xDA") + into, jpeg.size() - 2));
}

class PictureLoader : public ::testing::Test {
protected:
    QString write(const char* name, const QByteArray& bytes)
    {
        const QString path = dir_.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QTemporaryDir dir_;
};

TEST_F(PictureLoader, ScalesToTheFrameTimesTheRatio)
{
    const QByteArray jpeg = encoded("jpg");
    ASSERT_FALSE(jpeg.isEmpty()) << "no JPEG writer";
    const struct { const char* name; QByteArray bytes; qreal dpr; QSize expected; } cases[] = {
        {"photo.jpg", jpeg, 1.0, {147, 111}},
        {"photo2.jpg", jpeg, 2.0, {294, 222}},
        {"small.jpg", encoded("jpg", {40, 30}), 1.0, {147, 111}},
        {"photo.png", encoded("png"), 1.5, {221, 167}},
        {"photo.webp", encoded("webp"), 1.0, {147, 111}},
    };
    for (const auto& c : cases) {
        const QImage img = LoadPicture(write(c.name, c.bytes), kShownPictureSize, c.dpr);
        ASSERT_FALSE(img.isNull()) << c.name;
        EXPECT_EQ(img.size(), c.expected) << c.name;
        EXPECT_EQ(img.devicePixelRatio(), c.dpr) << c.name;
        const QColor left = img.pixelColor(5, img.height() / 2), right = img.pixelColor(img.width() - 5, 5);
        EXPECT_GT(left.red(), 200) << c.name;
        EXPECT_GT(right.blue(), 200) << c.name;
    }
}

// An animated GIF shows its first frame (left red, right blue; the second is green).
TEST_F(PictureLoader, AnimatedGifShowsItsFirstFrame)
{
    const QImage img = LoadPicture(QStringLiteral(VS_TESTDATA_DIR "/feed/pictures/two-frames.gif"));
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.size(), kShownPictureSize);
    const QColor left = img.pixelColor(5, img.height() / 2), right = img.pixelColor(img.width() - 5, 5);
    EXPECT_GT(left.red(), 200);
    EXPECT_LT(left.green(), 50);
    EXPECT_GT(right.blue(), 200);
}

// Only the end marker of the picture counts: phone cameras append previews
// and maker data after it, and carry a thumbnail (with its own end marker)
// before the picture.
TEST_F(PictureLoader, CompleteJpegsLoadWhateverFollowsThem)
{
    const QByteArray jpeg = encoded("jpg");
    const QByteArray preview = encoded("jpg", {160, 120});
    const QByteArray trailer = preview + QByteArray(64 * 1024 - preview.size(), char(0xA5));
    const QByteArray filled = QByteArray(jpeg).insert(jpeg.indexOf("\xFF\xDA"), "\xFF\xFF\xFF");
    const struct { const char* name; QByteArray bytes; } cases[] = {
        {"trailer-64k.jpg", jpeg + trailer},
        {"progressive.jpg", progressive()},
        {"progressive-trailer.jpg", progressive() + trailer},
        {"thumbnail.jpg", withThumbnail(jpeg)},
        {"fill-bytes.jpg", filled},
    };
    for (const auto& c : cases) {
        const QImage img = LoadPicture(write(c.name, c.bytes));
        ASSERT_FALSE(img.isNull()) << c.name;
        EXPECT_EQ(img.size(), kShownPictureSize) << c.name;
    }
}

TEST_F(PictureLoader, RefusesBrokenHugeAndForeignFiles)
{
    const QByteArray jpeg = encoded("jpg");
    const QByteArray huge = withClaimedSize(jpeg, 30000, 30000);
    ASSERT_FALSE(huge.isEmpty()) << "writer made no baseline frame";
    const struct { const char* name; QByteArray bytes; } cases[] = {
        {"huge.jpg", huge},
        {"truncated.jpg", jpeg.left(jpeg.size() / 2)},
        {"header-only.jpg", jpeg.left(200)},
        {"cut-after-thumbnail.jpg", cutInLastScan(withThumbnail(jpeg))},
        {"cut-between-scans.jpg", progressive().left(progressive().lastIndexOf("\xFF\xDA"))},
        {"cut-in-last-scan.jpg", cutInLastScan(progressive())},
        {"cut-then-padded.jpg", cutInLastScan(jpeg, 300) + QByteArray(64 * 1024, char(0xA5))},
        {"text.jpg", "<html>Ni slike</html>\n"},
        {"empty.jpg", {}},
    };
    for (const auto& c : cases) {
        QElapsedTimer timer;
        timer.start();
        EXPECT_TRUE(LoadPicture(write(c.name, c.bytes)).isNull()) << c.name;
        EXPECT_LT(timer.elapsed(), 2000) << c.name;
    }
    EXPECT_TRUE(LoadPicture(dir_.filePath("missing.jpg")).isNull());
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;  // figures of the sanitizers' own, not the saver's
#else
constexpr bool kSanitized = false;
#endif

qint64 threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Files that claim what no news picture needs. Each is refused, or decoded
// within 2 s of CPU and 100 MB, whatever its header claims. Without the
// bounds the first three decode for minutes or take hundreds of MB.
TEST_F(PictureLoader, HostileFilesStayWithinTimeAndMemory)
{
    using namespace limits;
    // 3264 x 2448 at 4:2:0 keeps just under the coefficient bound.
    const QByteArray atCoefficientBound = progressiveClaiming(3264, 2448, 0x22);
    ASSERT_FALSE(atCoefficientBound.isEmpty()) << "writer made no progressive frame";
    const struct { const char* name; QByteArray bytes; bool mayLoad; } cases[] = {
        {"many-scans.jpg", withScans(atCoefficientBound, 10000), false},
        {"scans-beyond-bound.jpg", withScans(progressive(), kMaxJpegScans + 1), false},
        {"huge-progressive-444.jpg", progressiveClaiming(7000, 7000, 0x11), false},
        {"progressive-444-12M.jpg", progressiveClaiming(4000, 3000, 0x11), false},
        {"huge-baseline.jpg", withClaimedSize(encoded("jpg"), 7000, 7000), false},
        {"huge-screen.gif", gifScreen(7000, 7000), false},
        {"screen-beyond-bound.gif", gifScreen(2001, 2000), false},
        {"frame-beyond-screen.gif", gifScreen(10, 10, 7000, 7000), true},
        {"scans-at-bound.jpg", withScans(atCoefficientBound, kMaxJpegScans), true},
        {"baseline-at-bound.jpg", withClaimedSize(encoded("jpg"), 4000, 4000), true},
        {"screen-at-bound.gif", gifScreen(2000, 2000), true},
    };
    const bool memoryMeasured = test::ResetPeakResident() && test::PeakResidentBytes() > 0;
    for (const auto& c : cases) {
        const QString path = write(c.name, c.bytes);
        test::ResetPeakResident();
        const qint64 residentBefore = test::PeakResidentBytes();
        const qint64 cpuBefore = threadCpuMs();
        const QImage img = LoadPicture(path);
        const qint64 cpuMs = threadCpuMs() - cpuBefore;
        const qint64 grownMb = (test::PeakResidentBytes() - residentBefore) / (1024 * 1024);
        EXPECT_TRUE(img.isNull() || (c.mayLoad && img.size() == kShownPictureSize)) << c.name;
        if (kSanitized)
            continue;
        EXPECT_LT(cpuMs, 2000) << c.name;
        EXPECT_TRUE(!memoryMeasured || grownMb < 100) << c.name << ": " << grownMb << " MB";
    }
}

}  // namespace
}  // namespace vs
