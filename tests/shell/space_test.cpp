/*
 * Checks what happens to a news link when the space key is released: which addresses reach the
 * browser and how long the program then waits before it ends. The space key tests build a
 * SaverRun, queue callbacks on timers, release the key and turn the event loop. Those timers run
 * in real milliseconds, while the 480 s wait is measured on the run's simulated clock, which moves
 * only when a callback moves it. Callbacks therefore have to be queued before the loop is entered.
 * They share the test's locals by reference, so they must also fire before the test returns.
 */
#include "controls.h"
#include "display/news_card.h"
#include "saver_run.h"

#include "display/dual_mon_frm.h"
#include "shell/open_document.h"
#include "shell/secondary_windows.h"

#include <gtest/gtest.h>

namespace vs {
namespace {

using test::movePointer;
using test::releaseKey;
using test::SaverRun;

// Links are taken as a browser takes them: what a URL may not hold is
// percent-encoded, and only absolute http and https addresses with a host
// are handed over. An empty `sent` means nothing is opened.
TEST(OpenDocument, OnlyAbsoluteWebAddressesAreHandedOverEncodedAsBrowsersDo)
{
    const struct {
        const char* address;
        const char* sent;
    } cases[] = {
        {"http://www.example.si/novice/1", "http://www.example.si/novice/1"},
        {"https://www.example.si/a?b=1&c=2", "https://www.example.si/a?b=1&c=2"},
        {"HTTP://www.example.si/", "http://www.example.si/"},
        {"http://www.example.si/novice 1", "http://www.example.si/novice%201"},
        {"http://n.si/a|b{c}^d", "http://n.si/a%7Cb%7Bc%7D%5Ed"},
        {"http://n.si/100%", "http://n.si/100%25"},
        {"http://n.si/?q=%C4%8D&r=1", "http://n.si/?q=%C4%8D&r=1"},
        {"http://x.si/%zz%41", "http://x.si/%25zz%41"},
        {"http://x.si/a%2Fb%3f?c=%2", "http://x.si/a%2Fb%3f?c=%252"},
        {"", ""},
        {"   ", ""},
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"/usr/bin/xterm", ""},
        {"xterm", ""},
        {"www.example.si/novice", ""},
        {"ftp://example.si/x", ""},
        {"http://", ""},
        {"http:///etc/passwd", ""},
        {"http://exa mple.si/", ""},
        {"-e http://example.si/", ""},
    };
    for (const auto& c : cases) {
        RecordingBrowser browser;
        OpenDocument(browser, QString::fromLatin1(c.address));
        // A refused address must leave the list empty, not holding an empty string, so the two
        // cases are built apart.
        const QStringList expected = *c.sent ? QStringList{QString::fromLatin1(c.sent)} : QStringList{};
        EXPECT_EQ(browser.opened, expected) << '"' << c.address << '"';
    }
}

// Runs f once the event loop of the wait is turning.
void duringTheWait(int afterMs, std::function<void()> f)
{
    // The delay is real time, unrelated to the simulated clock. With qApp as context the callback
    // runs on the application's thread.
    QTimer::singleShot(afterMs, qApp, std::move(f));
}

TEST(SpaceKey, HandsTheArticleOverHidesWaitsOnTheClockAndEnds)
{
    SaverRun run;
    test::Child<TagLabel>(run.main(), "Label3").setTag(QStringLiteral("http://n.si/clanek?id=7;del=2;x=;"));
    const qint64 start = run.clock.monotonicMs();

    // Starts as true so that the check below fails if the callback that samples it never runs.
    bool endedEarly = true;
    duringTheWait(50, [&] {
        // The main window went away while the program waits with the cursor shown.
        EXPECT_FALSE(run.main().isVisible());
        EXPECT_EQ(run.cursor.count(), 0);
        // One second short of the limit: 479 of 480 s. The real time up to the next callback gives
        // the program a chance to end too early.
        run.clock.advanceSeconds(479);
    });
    duringTheWait(700, [&] {
        endedEarly = run.ended();
        run.clock.advanceSeconds(1);
    });
    // The handler returns at once, so the next line runs before any simulated time has passed.
    releaseKey(run.main(), Qt::Key_Space);
    EXPECT_FALSE(run.ended()) << "the key handler waits for nothing";
    run.runUntilEnded();

    EXPECT_FALSE(endedEarly) << "still waiting after 479 s";
    EXPECT_TRUE(run.ended());
    // Only the two callbacks move the clock: 479 s + 1 s = 480000 ms.
    EXPECT_EQ(run.clock.monotonicMs() - start, 480000);
    EXPECT_EQ(run.browser.opened, QStringList{QStringLiteral("http://n.si/clanek?id=7&del=2&x=&")});
    EXPECT_EQ(run.cursor.count(), 0) << "shown once in all";
}

// The link goes from the item, as the feed wrote it, through the card to the
// browser: entities and CDATA markers decoded before ';' becomes '&'.
TEST(SpaceKey, HandsTheItemsLinkOverDecoded)
{
    const struct {
        const char* asWritten;
        const char* opened;
    } cases[] = {
        {"http://n.si/?op=modload&amp;name=News;file=article&amp;sid=7",
         "http://n.si/?op=modload&name=News&file=article&sid=7"},
        {"<![CDATA[http://n.si/b?x=1&y=2;z=3]]>", "http://n.si/b?x=1&y=2&z=3"},
        {"\n  http://n.si/c&#63;d=&#x31; \n", "http://n.si/c?d=1"},
    };
    for (const auto& c : cases) {
        SaverRun run;
        NewsStore& news = run.state.news;
        // One "<item>" marker to go with the one record stored below. The record's fields must be
        // filled before StoreRecord packs them, and the index set before the card is shown.
        news.FeedText = QStringLiteral("<rss><item>a");
        news.Record.setTitle(QStringLiteral("Novica"));
        news.Record.setItemLink(QString::fromLatin1(c.asWritten));
        news.StoreRecord();
        news.CurrentIndex = 1;
        run.main().showCurrentItem();
        // The jump is queued instead of made here, because the 480 s count from the key release;
        // moving the clock earlier would only shift the start of the wait.
        duringTheWait(0, [&] { run.clock.advanceSeconds(480); });
        releaseKey(run.main(), Qt::Key_Space);
        run.runUntilEnded();
        EXPECT_EQ(run.browser.opened, QStringList{QString::fromLatin1(c.opened)}) << c.asWritten;
    }
}

TEST(SpaceKey, MidnightDuringTheWaitDoesNotEndIt)
{
    SaverRun run;
    // From 23:59:50 to 00:00:05 is 15 s, but seconds since midnight fall from 86390 to 5. A wait
    // measured that way would see a difference of -86385.
    run.clock.set(QDateTime(QDate(2026, 12, 15), QTime(23, 59, 50)));
    bool endedAtMidnight = true;
    duringTheWait(50, [&] { run.clock.set(QDateTime(QDate(2026, 12, 16), QTime(0, 0, 5))); });
    duringTheWait(600, [&] {
        endedAtMidnight = run.ended();
        run.clock.advanceSeconds(480);
    });
    releaseKey(run.main(), Qt::Key_Space);
    run.runUntilEnded();
    EXPECT_FALSE(endedAtMidnight) << "the wall clock jumping a day back in seconds since midnight";
    EXPECT_TRUE(run.ended());
}

TEST(SpaceKey, AnUnsafeOrEmptyLinkIsNotOpenedAndTheRestRunsAsUsual)
{
    // A new run for each link, so that the cursor count and the list of opened addresses start
    // afresh.
    for (const char* link : {"", "file:///home/x/.bashrc", "javascript:void(0)", "/bin/sh"}) {
        SaverRun run;
        test::Child<TagLabel>(run.main(), "Label3").setTag(QString::fromLatin1(link));
        duringTheWait(0, [&] { run.clock.advanceSeconds(480); });
        releaseKey(run.main(), Qt::Key_Space);
        run.runUntilEnded();
        EXPECT_TRUE(run.browser.opened.isEmpty()) << link;
        EXPECT_TRUE(run.ended()) << link;
        EXPECT_FALSE(run.main().isVisible()) << link;
        EXPECT_EQ(run.cursor.count(), 0) << link;
    }
}

TEST(SpaceKey, TimersKeepRunningDuringTheWait)
{
    SaverRun run;
    int ticks = 0;
    QObject::connect(&run.main(), &MainFrm::engineTick, [&] { ++ticks; });
    // 600 ms of real time before the clock jumps leaves room for a tick. The exact number depends
    // on the machine, so only a minimum is checked.
    duringTheWait(600, [&] { run.clock.advanceSeconds(480); });
    releaseKey(run.main(), Qt::Key_Space);
    run.runUntilEnded();
    EXPECT_GE(ticks, 1) << "the engine tick runs while the window is hidden";
    EXPECT_TRUE(run.ended());
}

TEST(SpaceKey, AMoveOverASecondaryWindowEndsTheWaitEarly)
{
    // A monitor to the left keeps window 0.
    SaverRun run(RunMode::FullScreen, {QRect(0, 0, 1280, 800), QRect(-1024, 0, 1024, 768)});
    test::Child<TagLabel>(run.main(), "Label3").setTag(QStringLiteral("https://n.si/a"));
    DualMonFrm* left = run.session->secondaryWindows()->window(0);
    duringTheWait(50, [&] {
        run.session->secondaryWindows()->probe(0);
        ASSERT_TRUE(left->isVisible());
        // Beside the window's card, which may show by now: moves over it do not count.
        const QWidget* card = left->findChild<NewsCard*>();
        // The point must lie outside the card and a 10 px margin around it. If (300, 300) is too
        // close, a row 5 px from the top is used when the card starts below y = 20, otherwise one
        // 10 px above the bottom edge.
        QPoint at(300, 300);
        if (card && card->isVisible() && card->geometry().adjusted(-10, -10, 10, 10).contains(at))
            at = card->geometry().top() > 20 ? QPoint(300, 5) : QPoint(300, left->height() - 10);
        // The first move puts the pointer at a known place; the second is the small shift from
        // there that has to count.
        movePointer(*left, at);
        movePointer(*left, at + QPoint(3, 1));  // 4 px in x + y: 60 twips
    });
    releaseKey(run.main(), Qt::Key_Space);
    run.runUntilEnded();

    EXPECT_TRUE(run.ended());
    // Nothing here advances the clock, so the 480 s limit cannot be what ended the run.
    EXPECT_EQ(run.clock.monotonicMs(), 0) << "ended before any simulated time passed";
    EXPECT_EQ(run.browser.opened.size(), 1);
    EXPECT_EQ(run.cursor.count(), 0);
    EXPECT_FALSE(left->isVisible());
}

TEST(SpaceKey, ProbesClosingBothWindowsDoNotEndTheWait)
{
    // One monitor: both secondary windows close while the main one is hidden.
    SaverRun run;
    // Stays true if the loop quits before the 400 ms callback, so an early quit fails the test as
    // well.
    bool endedByProbes = true;
    duringTheWait(50, [&] {
        run.session->secondaryWindows()->probe(0);
        run.session->secondaryWindows()->probe(1);
    });
    duringTheWait(400, [&] {
        endedByProbes = run.ended();
        run.clock.advanceSeconds(480);
    });
    // Inside the application's own loop, where a last window closing could quit it.
    QTimer::singleShot(0, qApp, [&] { releaseKey(run.main(), Qt::Key_Space); });
    // exec blocks until something quits the application, which is why the key release is queued
    // above. It takes the place of runUntilEnded here.
    QApplication::exec();
    EXPECT_FALSE(endedByProbes) << "closing the last visible window must not end the program";
    EXPECT_FALSE(run.state.SecondaryActive[0] || run.state.SecondaryActive[1]);
    EXPECT_TRUE(run.ended());
}

}  // namespace
}  // namespace vs
