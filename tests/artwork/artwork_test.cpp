/*
 * Checks the artwork on two levels: header fields in the raw bytes that bytesOf reads, and size,
 * frame count and sample pixels in the decoded pictures. The raw checks are needed because
 * decoding hides the format: a file saved at another colour depth can still give the same pixels.
 * Where a fixed header is read, its length is asserted first.
 */
#include "artwork/artwork.h"

#include <QFile>
#include <QImageReader>
#include <QtEndian>
#include <gtest/gtest.h>

namespace vs {
namespace {

// A file that cannot be opened gives an empty array, which then fails the caller's length
// assertion.
QByteArray bytesOf(const char* path)
{
    QFile file(QString::fromLatin1(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(Artwork, GifPicturesAreOneFrameWithAFull256ColourTable)
{
    const std::pair<const char*, QSize> gifs[] = {
        {kCardArtwork, {470, 180}}, {kLoadingArtwork, {470, 105}},
        {kOfflineArtwork, {145, 109}}, {kLogoArtwork, {78, 22}},
    };
    for (auto [path, size] : gifs) {
        SCOPED_TRACE(path);
        const QByteArray bytes = bytesOf(path);
        // Six bytes of signature and seven of screen descriptor; the flags at byte 10 belong to
        // the latter.
        ASSERT_GE(bytes.size(), 13);
        EXPECT_EQ(bytes.left(6), QByteArray("GIF89a"));
        const quint8 packed = quint8(bytes.at(10));
        EXPECT_TRUE(packed & 0x80);       // global colour table
        EXPECT_EQ(packed & 0x07, 7);      // of 2^(7+1) = 256 entries
        // A graphic control extension, when there is one, names no transparent colour.
        const qsizetype control = bytes.indexOf(QByteArray("\x21\xF9\x04", 3));
        // The three matched bytes are the block's introducer, label and length, so its flags
        // follow at control + 3, where bit 0 marks a transparent colour.
        if (control >= 0) {
            EXPECT_EQ(bytes.at(control + 3) & 1, 0);
        }
        QImageReader reader(QString::fromLatin1(path));
        EXPECT_EQ(reader.imageCount(), 1);
        const QImage image = reader.read();
        EXPECT_EQ(image.size(), size);
        EXPECT_FALSE(image.hasAlphaChannel());
    }
}

TEST(Artwork, CardColoursWhereTheDesignPutsThem)
{
    for (const char* path : {kCardArtwork, kLoadingArtwork}) {
        SCOPED_TRACE(path);
        const QImage card = LoadArtwork(path);
        // The first column, one further in and the last of the 470, so a band that stops short is
        // noticed.
        for (int x : {0, 120, 469}) {
            EXPECT_EQ(card.pixelColor(x, 12), QColor(0x89, 0xA4, 0xC9));
            EXPECT_EQ(card.pixelColor(x, 29), QColor(0x4E, 0x71, 0xA3));
        }
        EXPECT_EQ(card.pixelColor(300, 5), QColor(Qt::black));   // right of the tab
        EXPECT_EQ(card.pixelColor(50, 6), QColor(0x89, 0xA4, 0xC9));  // the tab
        EXPECT_EQ(card.pixelColor(104, 11), QColor(0x89, 0xA4, 0xC9));  // its slanted edge
        EXPECT_EQ(card.pixelColor(104, 0), QColor(Qt::black));
        EXPECT_EQ(card.pixelColor(235, 30), QColor(0xFE, 0xFE, 0xFE));
        // Counted from the bottom because the heights differ: row 170 of 180 on the card, row 95
        // of 105 on the loading picture.
        EXPECT_EQ(card.pixelColor(235, card.height() - 10), QColor(0xFE, 0xFE, 0xFE));
    }
    EXPECT_EQ(LoadArtwork(kOfflineArtwork).pixelColor(2, 105), QColor(0xD6, 0x4A, 0x52));
}

TEST(Artwork, EmblemIsAnUncompressed24BitBitmap)
{
    const QByteArray bmp = bytesOf(kEmblemArtwork);
    // A 14-byte file header and a 40-byte info header, which cover both fields read below.
    ASSERT_GE(bmp.size(), 54);
    EXPECT_EQ(bmp.left(2), QByteArray("BM"));
    EXPECT_EQ(qFromLittleEndian<quint16>(bmp.constData() + 28), 24);  // bits per pixel
    EXPECT_EQ(qFromLittleEndian<quint32>(bmp.constData() + 30), 0u);  // no compression
    EXPECT_EQ(LoadArtwork(kEmblemArtwork).size(), QSize(28, 26));
}

TEST(Artwork, IconsHoldA32AndA16PictureOf16Colours)
{
    for (const char* path : {kComputerIcon, kSettingsIcon}) {
        SCOPED_TRACE(path);
        const QByteArray ico = bytesOf(path);
        // A 6-byte header and two 16-byte directory entries, starting at bytes 6 and 22.
        ASSERT_GE(ico.size(), 6 + 32);
        EXPECT_EQ(qFromLittleEndian<quint16>(ico.constData() + 2), 1);  // icon
        ASSERT_EQ(qFromLittleEndian<quint16>(ico.constData() + 4), 2);
        for (int i = 0; i < 2; ++i) {
            const char* entry = ico.constData() + 6 + 16 * i;
            EXPECT_EQ(quint8(entry[0]), i == 0 ? 32 : 16);
            EXPECT_EQ(qFromLittleEndian<quint16>(entry + 6), 4);  // bits per pixel
        }
        QImageReader reader(QString::fromLatin1(path));
        EXPECT_EQ(reader.imageCount(), 2);
        QList<QSize> sizes;
        for (int i = 0; i < 2; ++i) {
            reader.jumpToImage(i);
            sizes << reader.read().size();
        }
        EXPECT_EQ(sizes, QList<QSize>({QSize(32, 32), QSize(16, 16)}));
    }
}

}  // namespace
}  // namespace vs
