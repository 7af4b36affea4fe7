#pragma once

#include "feed_fixtures.h"
#include "test_http_server.h"
#include "x_display.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QTemporaryDir>

#include <sys/resource.h>

namespace vs::e2e {

// Replaces the settings file of the user whose home this is with these keys.
inline bool WriteSettingsFile(const QString& home, const QList<QPair<QString, QString>>& keys)
{
    QDir(home).mkpath("config");
    QFile ini(home + "/config/Zelmora.ini");
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray text = "[Nastavitve]\n";
    for (const auto& [key, value] : keys)
        text += key.toUtf8() + '=' + value.toUtf8() + '\n';
    return ini.write(text) == text.size();
}

// Serves a feed of `count` items at /feed.xml, each with a picture of its own
// that answers as `picture` does, and names it in the settings file.
inline bool ServeFeedOfPictures(test::TestHttpServer& server, const QString& home, int count,
                                const test::Route& picture)
{
    QList<test::FeedItem> items;
    for (int i = 0; i < count; ++i) {
        const QByteArray path = "/pic" + QByteArray::number(i) + ".jpg";
        server.setRoute(path, picture);
        items.push_back({"Novica " + QByteArray::number(i), server.url(path).toLatin1()});
    }
    server.setRoute("/feed.xml", test::Route::ok(test::FeedBytes(items)));
    return WriteSettingsFile(home, {{"Link", server.url("/feed.xml")}});
}

// A program on the virtual display, as ProgramRun starts it (private config,
// runtime and temporary folders under home), with extra environment and a
// hand on the process for signals. Killed on destruction.
class SaverProcess {
public:
    SaverProcess(const QString& program, const QString& displayName, const QString& home,
                 const QList<QPair<QString, QString>>& extraEnvironment = {})
    {
        QProcessEnvironment env = privateEnvironment(displayName, home);
        for (const auto& [key, value] : extraEnvironment)
            env.insert(key, value);
        process.setProcessEnvironment(env);
        process.setProgram(program);
        process.setProcessChannelMode(QProcess::MergedChannels);
    }
    ~SaverProcess()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.kill();
        process.waitForFinished(3000);
    }

    bool start(const QStringList& arguments)
    {
        process.setArguments(arguments);
        process.start();
        return process.waitForStarted(15000);
    }
    bool running() const { return process.state() != QProcess::NotRunning; }
    // Ended by its own end path: a normal exit with code 0, not killed by the signal.
    bool endedCleanly() const
    {
        return process.state() == QProcess::NotRunning && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
    }

    // A fatal signal's core file is not what these tests look at.
    void leaveNoCoreFile()
    {
        process.setChildProcessModifier([] {
            const rlimit none{0, 0};
            ::setrlimit(RLIMIT_CORE, &none);
        });
    }

    QProcess process;
};

// Pixels of the picture within tolerance of colour, anywhere on the image.
inline int pixelsNear(const QImage& image, const QColor& colour, int tolerance = 40)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += (std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance
                  && std::abs(c.blue() - colour.blue()) <= tolerance)
                ? 1 : 0;
        }
    }
    return n;
}

// The display's screen as an image; null when the screenshot failed.
inline QImage grabScreen(const QString& displayName, const QString& dir)
{
    const QString png = dir + "/screen.png";
    QFile::remove(png);
    if (!screenshot(displayName, png))
        return {};
    return QImage(png);
}

// Files in a folder, hidden ones included.
inline QStringList filesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

}  // namespace vs::e2e
