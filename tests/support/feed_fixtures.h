#pragma once

#include "feed/refresh_view.h"
#include "platform/fetcher.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QList>
#include <QStringList>
#include <QColor>
#include <functional>

#include <ostream>

// Readable texts in assertion messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace vs::test {

// One item of a fixture feed, written the way the portal writes it.
struct FeedItem {
    QByteArray title;
    QByteArray pictureUrl;  // empty: no enclosure
    QByteArray link = "http://portal.test/article";
    QByteArray description = "Opis novice.";
};

// An RSS 2.0 feed as ISO-8859-2 bytes (the caller writes any 8-bit byte it wants).
inline QByteArray FeedBytes(const QList<FeedItem>& items, const QByteArray& channelTitle = "Novice")
{
    QByteArray feed = "<?xml version=\"1.0\" encoding=\"iso-8859-2\"?>\n<rss version=\"2.0\"><channel>\n"
                      "<title>" + channelTitle + "</title>\n";
    for (const FeedItem& item : items) {
        feed += "<item>\n<title>" + item.title + "</title>\n<link>" + item.link + "</link>\n"
                "<description><![CDATA[" + item.description + "]]></description>\n"
                "<pubDate>Tue, 14 Oct 2008 10:00:00 +0200</pubDate>\n";
        if (!item.pictureUrl.isEmpty())
            feed += "<enclosure url=\"" + item.pictureUrl + "\" length=\"1000\" type=\"image/jpeg\" />\n";
        feed += "</item>\n";
    }
    return feed + "</channel></rss>\n";
}

// A JPEG of one colour.
inline QByteArray JpegBytes(const QColor& color, QSize size = {320, 240})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

// Serves addresses from memory, counting every request; unknown ones fail.
// The refresh calls it on its one download worker; the test reads and
// changes it only between refreshes.
class MapFetcher final : public Fetcher {
public:
    bool downloadToFile(const QString& address, const QString& file) override
    {
        requests << address;
        if (!bodies.contains(address))
            return false;
        QFile f(file);
        return f.open(QIODevice::WriteOnly) && f.write(bodies.value(address)) >= 0;
    }
    QHash<QString, QByteArray> bodies;
    QStringList requests;
};

// Records what the cycle does to the window, in order.
class RecordingView final : public RefreshView {
public:
    void showLoadingPanel() override { log << "show"; panelVisible = true; }
    void hideLoadingPanel() override { log << "hide"; panelVisible = false; }
    double trackWidth() const override { return track; }
    void setFillWidth(float pixels) override
    {
        fills << pixels;
        log << QStringLiteral("fill");
        if (onFill)
            onFill();
    }
    void setFeedLabel(const QString& text) override { log << "label:" + text; }
    QImage offlinePicture() const override { return offline; }

    double track = 420;
    bool panelVisible = true;
    QImage offline = [] {
        QImage i(145, 109, QImage::Format_RGB32);
        i.fill(QColor(0xD6, 0x4A, 0x52));
        return i;
    }();
    QStringList log;
    QList<float> fills;
    std::function<void()> onFill;  // runs at each fill, to look at the stores then
};

// Files left in a folder.
inline QStringList FilesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// A saver run downloads into a folder of its own under $XDG_RUNTIME_DIR,
// home/run for a saver the whole-program tests start.
inline QStringList RunTempFolders(const QString& home)
{
    return QDir(home + "/run").entryList({"vitrasol-*"}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The files in those folders, each as "folder/name".
inline QStringList RunTempFiles(const QString& home)
{
    QStringList files;
    for (const QString& folder : RunTempFolders(home)) {
        for (const QString& name : FilesIn(home + "/run/" + folder))
            files << folder + '/' + name;
    }
    return files;
}

// What runs that have ended may have left: loose files in the TEMP folder
// (home/tmp), the runs' folders and the files in them.
inline QStringList LeftTemporaries(const QString& home)
{
    return FilesIn(home + "/tmp") + RunTempFolders(home) + RunTempFiles(home);
}

}  // namespace vs::test
