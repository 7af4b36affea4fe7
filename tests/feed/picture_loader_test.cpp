#include "feed/picture_loader.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vs {
namespace {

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

// Rewrites the frame header (SOF0) of a baseline JPEG to claim another size.
QByteArray withClaimedSize(QByteArray jpeg, int width, int height)
{
    const qsizetype sof = jpeg.indexOf("\xFF\xC0");
    if (sof < 0)
        return {};
    jpeg[sof + 5] = char(height >> 8);
    jpeg[sof + 6] = char(height & 0xFF);
    jpeg[sof + 7] = char(width >> 8);
    jpeg[sof + 8] = char(width & 0xFF);
    return jpeg;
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

TEST_F(PictureLoader, RefusesBrokenHugeAndForeignFiles)
{
    const QByteArray jpeg = encoded("jpg");
    const QByteArray huge = withClaimedSize(jpeg, 30000, 30000);
    ASSERT_FALSE(huge.isEmpty()) << "writer made no baseline frame";
    const struct { const char* name; QByteArray bytes; } cases[] = {
        {"huge.jpg", huge},
        {"truncated.jpg", jpeg.left(jpeg.size() / 2)},
        {"header-only.jpg", jpeg.left(200)},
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

}  // namespace
}  // namespace vs
