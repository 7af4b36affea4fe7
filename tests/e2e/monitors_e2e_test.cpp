// The real saver on a real X server with several monitors: Xorg with the
// dummy driver, monitors set with xrandr, as Qt sees them on a desktop.
#include "e2e_fixture.h"
#include "saver_process.h"

#include <QRegularExpression>
#include <QThread>

namespace vs::e2e {
namespace {

const QString kSaver = QStringLiteral(VITRASOL_PATH);
constexpr int kShowMs = 15000;
// The secondary windows probe one second after they show.
constexpr int kProbedMs = 1800;
// The offline item's picture, which the card shows when the feed cannot come.
const QColor kOfflineRed(0xD6, 0x4A, 0x52);
constexpr int kCardPixels = 3000;

struct Monitor {
    QString text;  // "NAME WxH+X+Y", "*" before the primary's name
    QRect rect() const
    {
        const QStringList g = text.section(' ', 1).split(QRegularExpression("[x+]"));
        return QRect(g[2].toInt(), g[3].toInt(), g[0].toInt(), g[1].toInt());
    }
};

struct Layout {
    const char* name;
    QList<Monitor> monitors;
    QRect main;
    QRect secondary[2];  // null: closed by its probe
};

const Layout kLayouts[] = {
    {"one monitor", {{"*P 1280x800+0+0"}}, QRect(0, 0, 1280, 800), {}},
    {"one to the right",
     {{"*P 1280x800+0+0"}, {"R 1024x768+1280+0"}},
     QRect(0, 0, 1280, 800),
     {QRect(), QRect(1280, 0, 1024, 768)}},
    {"one to the left",
     {{"L 1024x768+0+0"}, {"*P 1280x800+1024+0"}},
     QRect(1024, 0, 1280, 800),
     {QRect(0, 0, 1024, 768), QRect()}},
    {"both sides, three sizes",
     {{"L 800x600+0+100"}, {"*P 1280x800+800+0"}, {"R 1024x768+2080+0"}},
     QRect(800, 0, 1280, 800),
     {QRect(0, 100, 800, 600), QRect(2080, 0, 1024, 768)}},
    {"both sides, the primary in the middle lower down",
     {{"L 1024x768+0+0"}, {"*P 1280x800+1024+200"}, {"R 1600x1200+2304+0"}},
     QRect(1024, 200, 1280, 800),
     {QRect(0, 0, 1024, 768), QRect(2304, 0, 1600, 1200)}},
    {"one above", {{"U 1280x800+0+0"}, {"*P 1280x800+0+800"}}, QRect(0, 800, 1280, 800), {}},
    {"one below", {{"*P 1280x800+0+0"}, {"D 1024x768+0+800"}}, QRect(0, 0, 1280, 800), {}},
    // The window's corner lies off these monitors; most of the window lies on them.
    {"a 1920x1080 one bottom-aligned beside a 2560x1440 primary",
     {{"*P 2560x1440+0+0"}, {"R 1920x1080+2560+360"}},
     QRect(0, 0, 2560, 1440),
     {QRect(), QRect(2560, 360, 1920, 1080)}},
    {"a left one narrower than 800 px",
     {{"L 640x480+0+0"}, {"*P 1280x800+640+0"}},
     QRect(640, 0, 1280, 800),
     {QRect(0, 0, 640, 480), QRect()}},
};

class Monitors : public ServerTest<XorgDisplay> {
protected:
    void useLayout(const QList<Monitor>& monitors)
    {
        QStringList texts;
        for (const Monitor& m : monitors)
            texts << m.text;
        ASSERT_TRUE(display_.setMonitors(texts)) << texts.join(", ").toStdString();
    }

    // Starts the saver and waits until its main window shows and both
    // secondary windows have probed.
    SaverProcess& startSaver()
    {
        saver_ = std::make_unique<SaverProcess>(kSaver, display_.name(), home_.path());
        EXPECT_TRUE(saver_->start({"/s"}));
        EXPECT_TRUE(waitUntil([&] { return viewableWindowTitled("Zelmora") != 0; }, kShowMs))
            << saver_->process.readAll().toStdString();
        QThread::msleep(kProbedMs);
        return *saver_;
    }

    // Where the window titled so lies on the root; null when it is not shown.
    QRect placeOf(const QString& title) const
    {
        const quint64 w = viewableWindowTitled(title);
        return w ? x_.rootGeometry(w) : QRect();
    }

    // Pixels of the offline picture inside each rectangle, once every
    // rectangle in cards has a card (or the time ran out).
    QList<int> cardPixels(const QList<QRect>& areas, const QList<QRect>& cards)
    {
        QList<int> counts;
        waitUntil([&] {
            const QImage screen = grabScreen(display_.name(), home_.path());
            if (screen.isNull())
                return false;
            counts.clear();
            bool all = true;
            for (const QRect& a : areas) {
                counts << pixelsNear(screen.copy(a), kOfflineRed, 30);
                all = all && (!cards.contains(a) || counts.back() >= kCardPixels);
            }
            return all;
        }, 10000);
        return counts;
    }

    bool endWithKey(SaverProcess& saver)
    {
        return sendKey(display_.name(), "q") && saver.process.waitForFinished(5000) && saver.endedCleanly();
    }

    std::unique_ptr<SaverProcess> saver_;
};

TEST_F(Monitors, EachLayoutCoversThePrimaryAndKeepsTheWindowsBesideIt)
{
    for (const Layout& c : kLayouts) {
        SCOPED_TRACE(c.name);
        useLayout(c.monitors);
        SaverProcess& saver = startSaver();
        EXPECT_EQ(placeOf("Zelmora"), c.main);
        QList<QRect> inUse{c.main};
        for (int i = 0; i < 2; ++i) {
            const QString title = QStringLiteral("Dual_Monitor_[%1]").arg(i);
            EXPECT_EQ(placeOf(title), c.secondary[i]) << "window " << i;
            if (!c.secondary[i].isNull())
                inUse << c.secondary[i];
        }
        // A card on every monitor in use, and none on the others.
        QList<QRect> all;
        for (const Monitor& m : c.monitors)
            all << m.rect();
        const QList<int> red = cardPixels(all, inUse);
        for (qsizetype m = 0; m < all.size(); ++m) {
            if (inUse.contains(all[m]))
                EXPECT_GE(red.value(m), kCardPixels) << "no card on " << c.monitors[m].text.toStdString();
            else
                EXPECT_EQ(red.value(m), 0) << "a card on " << c.monitors[m].text.toStdString();
        }
        EXPECT_TRUE(saver.running());
        EXPECT_TRUE(endWithKey(saver));
    }
}

TEST_F(Monitors, APointerMovedAFewPixelsOverAKeptWindowEndsTheSaver)
{
    // Moves over the card do not count, and the card lies anywhere: the pointer
    // goes to black background, with no change of item during the test.
    writeSettings({{"Link", "http://127.0.0.1:9/feeds/00.xml"}, {"ZamenjajNovico", "99"}});
    useLayout({{"L 1024x768+0+0"}, {"*P 1280x800+1024+0"}});
    SaverProcess& saver = startSaver();
    ASSERT_EQ(placeOf("Dual_Monitor_[0]"), QRect(0, 0, 1024, 768));
    ASSERT_GE(cardPixels({QRect(0, 0, 1024, 768)}, {QRect(0, 0, 1024, 768)}).value(0), kCardPixels);
    const QImage screen = grabScreen(display_.name(), home_.path());
    QPoint at;
    for (int y = 100; y < 768 && at.isNull(); y += 100) {
        for (int x = 100; x < 1024 && at.isNull(); x += 100) {
            if (pixelsNear(screen.copy(x - 10, y - 10, 20, 20), Qt::black, 8) == 400)
                at = QPoint(x, y);
        }
    }
    ASSERT_FALSE(at.isNull()) << "no black spot on the left monitor";
    // 50 twips in x + y, about 3 px; the first move sets the base.
    ASSERT_TRUE(moveMouse(display_.name(), at.x(), at.y()));
    QThread::msleep(300);
    ASSERT_TRUE(moveMouse(display_.name(), at.x() + 2, at.y() + 1));
    EXPECT_FALSE(saver.process.waitForFinished(800)) << "45 twips ended the saver";
    ASSERT_TRUE(moveMouse(display_.name(), at.x() + 4, at.y()));
    ASSERT_TRUE(saver.process.waitForFinished(5000)) << "60 twips did not end the saver";
    EXPECT_TRUE(saver.endedCleanly());
}

TEST_F(Monitors, AMonitorRemovedWhileTheSaverShowsClosesItsWindowOnly)
{
    useLayout({{"L 800x600+0+100"}, {"*P 1280x800+800+0"}, {"R 1024x768+2080+0"}});
    SaverProcess& saver = startSaver();
    ASSERT_EQ(placeOf("Dual_Monitor_[1]"), QRect(2080, 0, 1024, 768));
    ASSERT_TRUE(display_.removeMonitor("R"));
    EXPECT_TRUE(waitUntil([&] { return viewableWindowTitled("Dual_Monitor_[1]") == 0; }, 3000))
        << "the window of the monitor that went stayed";
    QThread::msleep(1000);
    EXPECT_TRUE(saver.running());
    EXPECT_EQ(placeOf("Zelmora"), QRect(800, 0, 1280, 800));
    EXPECT_EQ(placeOf("Dual_Monitor_[0]"), QRect(0, 100, 800, 600));
    const QList<int> red = cardPixels({QRect(0, 100, 800, 600), QRect(800, 0, 1280, 800)},
                                      {QRect(0, 100, 800, 600), QRect(800, 0, 1280, 800)});
    EXPECT_GE(red.value(0), kCardPixels);
    EXPECT_GE(red.value(1), kCardPixels);
    EXPECT_TRUE(endWithKey(saver));
}

}  // namespace
}  // namespace vs::e2e
