#include "feed/fetch/picture_loader.h"

#include "hostile_pictures.h"
#include "process_memory.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>
#include <ctime>
#include <thread>
#include <vector>

namespace vs {
namespace {

using namespace test;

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

void expectRedLeftBlueRight(const QImage& img, const char* name)
{
    ASSERT_FALSE(img.isNull()) << name;
    const QColor left = img.pixelColor(5, img.height() / 2), right = img.pixelColor(img.width() - 5, 5);
    EXPECT_GT(left.red(), 200) << name;
    EXPECT_LT(left.green(), 50) << name;
    EXPECT_GT(right.blue(), 200) << name;
}

// An EXIF-like header segment right after the start marker that carries a
// whole thumbnail, end marker included, as cameras write it.
QByteArray withThumbnail(const QByteArray& jpeg)
{
    const QByteArray payload = QByteArray("Exif\0\0", 6) + redBlue("jpg", {16, 12});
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
    void expectBounded(const std::vector<HostilePicture>& cases);
    QTemporaryDir dir_;
};

TEST_F(PictureLoader, ScalesToTheFrameTimesTheRatio)
{
    const QByteArray jpeg = redBlue("jpg");
    ASSERT_FALSE(jpeg.isEmpty()) << "no JPEG writer";
    const struct { const char* name; QByteArray bytes; qreal dpr; QSize expected; } cases[] = {
        {"photo.jpg", jpeg, 1.0, {147, 111}},
        {"photo2.jpg", jpeg, 2.0, {294, 222}},
        {"small.jpg", redBlue("jpg", {40, 30}), 1.0, {147, 111}},
        {"photo.png", redBlue("png"), 1.5, {221, 167}},
        {"photo.webp", redBlue("webp"), 1.0, {147, 111}},
        // Every download is named .jpg, whatever it holds.
        {"png-as.jpg", redBlue("png"), 1.0, {147, 111}},
        {"webp-as.jpg", redBlue("webp"), 1.0, {147, 111}},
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

// A scene in the frame's proportions (red left, blue right, a green edge
// on the sides that meet the bands) between magenta bands: what a stretch
// squeezed into the frame. The bands are a little narrower than the cut,
// so that no decoder's blur at their edge can reach the frame.
QImage sceneBetweenBands(QSize size, bool bandsAtTheSides)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(QColor(255, 0, 255));
    const QRect part = bandsAtTheSides
        ? QRect(0, 0, size.height() * 147 / 111, size.height()).translated((size.width() - size.height() * 147 / 111) / 2, 0)
        : QRect(0, 0, size.width(), size.width() * 111 / 147).translated(0, (size.height() - size.width() * 111 / 147) / 2);
    const int slack = 4;
    const QRect scene = bandsAtTheSides ? part.adjusted(-slack, 0, slack, 0) : part.adjusted(0, -slack, 0, slack);
    for (int y = scene.top(); y <= scene.bottom(); ++y)
        for (int x = scene.left(); x <= scene.right(); ++x)
            img.setPixel(x, y, x < size.width() / 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    const QRect edge = bandsAtTheSides ? QRect(part.left(), 0, 10, size.height()) : QRect(0, part.top(), size.width(), 8);
    for (int y = edge.top(); y <= edge.bottom(); ++y)
        for (int x = edge.left(); x <= edge.right(); ++x)
            img.setPixel(x, y, qRgb(0, 200, 0));
    return img;
}

// Regression: every picture was stretched to the frame, a 16:9 photo
// squashed by a third and its bands squeezed in. Now the frame is filled,
// cut around the centre, at ratio 1 and 2 and in every format.
TEST_F(PictureLoader, FillsTheFrameAndCutsWhatOverhangsItsProportions)
{
    const struct { const char* name; QSize size; bool sides; } shapes[] = {
        {"16x9", {640, 360}, true}, {"2x1", {600, 300}, true}, {"panorama", {1600, 200}, true},
        {"3x4", {300, 400}, false}, {"1x1", {400, 400}, false}, {"9x16", {360, 640}, false},
    };
    for (const auto& shape : shapes) {
        const QImage scene = sceneBetweenBands(shape.size, shape.sides);
        for (const char* format : {"jpg", "png", "webp", "bmp"}) {
            for (const qreal dpr : {1.0, 2.0}) {
                const std::string what = std::string(shape.name) + '.' + format + " at " + std::to_string(int(dpr));
                const QImage img = LoadPicture(write("scene", written(scene, format, 95)), kShownPictureSize, dpr);
                ASSERT_FALSE(img.isNull()) << what;
                ASSERT_EQ(img.size(), kShownPictureSize * dpr) << what;
                int bands = 0;
                for (int y = 0; y < img.height(); ++y)
                    for (int x = 0; x < img.width(); ++x) {
                        const QColor c = img.pixelColor(x, y);
                        bands += c.red() > 150 && c.blue() > 150 && c.green() < 100;
                    }
                EXPECT_EQ(bands, 0) << what << ": the bands show";
                // Not cut further than the overhang: the scene's green edge is in the frame.
                const QColor edge = shape.sides ? img.pixelColor(1, img.height() / 2) : img.pixelColor(img.width() / 4, 1);
                EXPECT_GT(edge.green(), 120) << what << ": the scene's edge is cut off";
                EXPECT_GT(img.pixelColor(img.width() / 4, img.height() / 2).red(), 200) << what;
                EXPECT_GT(img.pixelColor(img.width() * 3 / 4, img.height() / 2).blue(), 200) << what;
            }
        }
    }
}

// Regression: a strip far longer than the frame, narrower than twice the
// frame, cannot be shrunk by the decoder; kept whole, six of them at the
// pixel bound would hold hundreds of MB. Only the part shown is held.
TEST_F(PictureLoader, ALongStripHoldsOnlyThePartShown)
{
    QImage strip(200, 40'000, QImage::Format_RGB32);
    strip.fill(Qt::darkGreen);
    for (int y = 19'000; y < 21'000; ++y)
        for (int x = 0; x < 200; ++x)
            strip.setPixel(x, y, qRgb(255, 0, 0));  // the middle: what the frame shows
    const QString path = write("strip.jpg", written(strip, "jpg"));
    strip = QImage();
    const bool memoryMeasured = test::ResetPeakResident() && test::PeakResidentBytes() > 0;
    const qint64 before = test::PeakResidentBytes();
    const QImage img = LoadPicture(path);
    const qint64 grownMb = (test::PeakResidentBytes() - before) / (1024 * 1024);
    ASSERT_EQ(img.size(), kShownPictureSize);
    EXPECT_GT(img.pixelColor(2, 2).red(), 200);
    EXPECT_GT(img.pixelColor(img.width() - 3, img.height() - 3).red(), 200);
    // Whole, the strip is 30 MB of pixels.
    EXPECT_TRUE(kSanitized || !memoryMeasured || grownMb < 10) << grownMb << " MB";
}

// A picture of the frame's own proportions comes out exactly as the
// stretch gave it, pixel for pixel.
TEST_F(PictureLoader, AFrameShapedPictureIsScaledAsBefore)
{
    QImage noise(294, 222, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb((x * 7 + y) % 256, (x * y) % 256, (x + y * 5) % 256));
    for (const qreal dpr : {1.0, 2.0}) {
        const QImage img = LoadPicture(write("frame.png", written(noise, "png")), kShownPictureSize, dpr);
        const QImage before = noise.scaled(kShownPictureSize * dpr, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        ASSERT_EQ(img.size(), before.size()) << dpr;
        EXPECT_EQ(img.convertToFormat(QImage::Format_RGB32), before.convertToFormat(QImage::Format_RGB32)) << dpr;
    }
}

// An animated GIF shows its first frame (left red, right blue; the second is green).
TEST_F(PictureLoader, AnimatedGifShowsItsFirstFrame)
{
    const QImage img = LoadPicture(QStringLiteral(VS_TESTDATA_DIR "/feed/fetch/pictures/two-frames.gif"));
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.size(), kShownPictureSize);
    const QColor left = img.pixelColor(5, img.height() / 2), right = img.pixelColor(img.width() - 5, 5);
    EXPECT_GT(left.red(), 200);
    EXPECT_LT(left.green(), 50);
    EXPECT_GT(right.blue(), 200);
}

// What the walk leaves out (text, profiles, EXIF, later frames) changes
// nothing of the picture, nor does walking what it unpacks to; transparency
// stays.
TEST_F(PictureLoader, WhatTheWalkLeavesOutLeavesThePicture)
{
    const QByteArray jpeg = redBlue("jpg"), png = redBlue("png"), webp = redBlue("webp"), gif = twoFrames();
    const QByteArray pngMetadata = zTxt(1000) + iTxt(1000) + iCcp(4000) + pngChunk("tEXt", QByteArray("Title\0Slika", 11))
                                   + pngChunk("pHYs", QByteArray(9, '\1')) + pngChunk("fdAT", QByteArray(40, '\0'));
    const QByteArray jpegMetadata = withSegments(
        withSegments(withSegments(jpeg, 0xFE, "", 2), 0xE2, QByteArray("ICC_PROFILE\0\1\1", 14), 1), 0xE1,
        QByteArray("http://ns.adobe.com/xap/1.0/\0", 29), 1);
    const struct { const char* name; QByteArray bytes; } cases[] = {
        {"captioned.png", pngWith(png, pngMetadata)},
        {"commented.jpg", jpegMetadata},
        {"commented.gif", gifWithBlocksFirst(gif, gifExtension(0xFE, QByteArray(1000, 'c'))
                                                      + gifExtension(0xFF, "XMP DataXMP" + QByteArray(1000, 'x')))},
        {"many-frames.gif", gifWithFrames(gif, 1000)},
        {"profiled.webp", webpWithMetadata(webp, {600, 400}, 4000, 1000, 1000)},
        {"animated.webp", webpAnimated(webp, {600, 400}, 1000)},
        {"top-down.bmp", bmpClaiming(redBlue("bmp"), 600, -400)},
        {"runs-8-bit.bmp", bmpRle(600, 400, 8, rleRedBlue(600, 400, 8))},
        {"runs-4-bit.bmp", bmpRle(600, 400, 4, rleRedBlue(600, 400, 4))},
    };
    for (const auto& c : cases)
        expectRedLeftBlueRight(LoadPicture(write(c.name, c.bytes)), c.name);

    QImage halfClear(60, 40, QImage::Format_Indexed8);
    halfClear.setColorTable({qRgba(0, 0, 0, 0), qRgba(0, 0, 255, 255)});
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            halfClear.setPixel(x, y, x < 30 ? 0 : 1);
    const QByteArray clearPng = written(halfClear, "png");
    ASSERT_TRUE(clearPng.contains("PLTE") && clearPng.contains("tRNS")) << "writer made no palette with alpha";
    const QImage clear = LoadPicture(write("half-clear.png", pngWith(clearPng, pngMetadata)));
    ASSERT_FALSE(clear.isNull());
    EXPECT_LT(clear.pixelColor(5, 5).alpha(), 50);
    EXPECT_GT(clear.pixelColor(clear.width() - 5, 5).alpha(), 200);
}

// Only the end marker of the picture counts: phone cameras append previews
// and maker data after it, and carry a thumbnail (with its own end marker)
// before the picture.
TEST_F(PictureLoader, CompleteJpegsLoadWhateverFollowsThem)
{
    const QByteArray jpeg = redBlue("jpg");
    const QByteArray preview = redBlue("jpg", {160, 120});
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
    const QByteArray jpeg = redBlue("jpg");
    const QByteArray huge = claimingSize(jpeg, "\xFF\xC0", 30000, 30000);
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

// Each is refused, or decoded within 2 s of CPU and 100 MB, whatever its
// header claims or its metadata unpacks to.
void PictureLoader::expectBounded(const std::vector<HostilePicture>& cases)
{
    const bool memoryMeasured = test::ResetPeakResident() && test::PeakResidentBytes() > 0;
    for (const auto& c : cases) {
        const QString path = write(c.name, c.bytes);
        test::ResetPeakResident();
        const qint64 residentBefore = test::PeakResidentBytes();
        const qint64 cpuBefore = threadCpuMs();
        const QImage img = LoadPicture(path);
        const qint64 cpuMs = threadCpuMs() - cpuBefore;
        const qint64 grownMb = (test::PeakResidentBytes() - residentBefore) / (1024 * 1024);
        if (c.outcome == Outcome::Refused)
            EXPECT_TRUE(img.isNull()) << c.name;
        else if (c.outcome == Outcome::Shown)
            EXPECT_EQ(img.size(), kShownPictureSize) << c.name;
        else
            EXPECT_TRUE(img.isNull() || img.size() == kShownPictureSize) << c.name;
        if (kSanitized)
            continue;
        EXPECT_LT(cpuMs, 2000) << c.name;
        EXPECT_TRUE(!memoryMeasured || grownMb < 100) << c.name << ": " << grownMb << " MB";
    }
}

TEST_F(PictureLoader, HostileJpegsStayWithinTimeAndMemory) { expectBounded(HostileJpegs()); }
TEST_F(PictureLoader, HostilePngsStayWithinTimeAndMemory) { expectBounded(HostilePngs()); }
TEST_F(PictureLoader, HostileGifsStayWithinTimeAndMemory) { expectBounded(HostileGifs()); }
TEST_F(PictureLoader, HostileWebpsStayWithinTimeAndMemory) { expectBounded(HostileWebps()); }
TEST_F(PictureLoader, HostileBmpsStayWithinTimeAndMemory) { expectBounded(HostileBmps()); }

// The saver decodes on six workers. Six whole decodes at the pixel bound
// take about 90 MB; what a picture carries beside its pixels must add nothing
// to that. Without the walk six JPEGs of comments took 480 MB, more than the
// 300 MB the whole saver may hold.
TEST_F(PictureLoader, SixAtOnceStayWithinTheSaversMemory)
{
    const QByteArray jpeg = redBlue("jpg");
    const struct { const char* name; QByteArray bytes; } cases[] = {
        {"comments-16m.jpg", withSegments(jpeg, 0xFE, "", 250)},
        {"metadata-15m.webp", webpWithMetadata(redBlue("webp"), {600, 400}, 5'000'000, 5'000'000, 5'000'000)},
        {"16-bit-at-bound.png", pngBlack(1000, 1000, 16, 6)},
        {"comment-15m.gif", gifWithBlocksFirst(twoFrames(), gifExtension(0xFE, QByteArray(15'000'000, 'c')))},
    };
    const bool memoryMeasured = test::ResetPeakResident() && test::PeakResidentBytes() > 0;
    for (const auto& c : cases) {
        const QString path = write(c.name, c.bytes);
        test::ResetPeakResident();
        const qint64 residentBefore = test::PeakResidentBytes();
        std::array<QSize, 6> sizes;
        std::array<qint64, 6> cpuMs{};
        std::vector<std::thread> workers;
        for (size_t i = 0; i < sizes.size(); ++i)
            workers.emplace_back([&, i] {
                const qint64 before = threadCpuMs();
                sizes[i] = LoadPicture(path).size();
                cpuMs[i] = threadCpuMs() - before;
            });
        for (auto& w : workers)
            w.join();
        const qint64 grownMb = (test::PeakResidentBytes() - residentBefore) / (1024 * 1024);
        for (size_t i = 0; i < sizes.size(); ++i) {
            EXPECT_EQ(sizes[i], kShownPictureSize) << c.name;
            EXPECT_TRUE(kSanitized || cpuMs[i] < 2000) << c.name << ": " << cpuMs[i] << " ms";
        }
        EXPECT_TRUE(kSanitized || !memoryMeasured || grownMb < 200) << c.name << ": " << grownMb << " MB";
    }
}

}  // namespace
}  // namespace vs
