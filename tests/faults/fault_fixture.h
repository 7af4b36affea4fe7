#pragma once

#include "controls.h"
#include "event_wait.h"
#include "test_platform.h"

#include "display/main_frm.h"
#include "display/scheduler.h"
#include "feed/fetch/download.h"
#include "feed/saver_state.h"
#include "shell/program_end.h"
#include "shell/saver_session.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define VS_TEST_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VS_TEST_UNDER_ASAN 1
#endif
#endif

namespace vs::test {

#ifdef VS_TEST_UNDER_ASAN
inline constexpr bool kUnderAsan = true;
#else
inline constexpr bool kUnderAsan = false;
#endif

// How soon a key must be answered once the download that held the saver
// ended: five times the slowest answer measured (284 ms, the ten-megabyte
// item, on a busy machine), and still short of the 1.7 s a key would wait
// behind the table's slowest download. An instrumented build runs the
// parsing several times slower.
inline constexpr qint64 kKeyAnswerMs = kUnderAsan ? 4500 : 1500;

// Milliseconds on one steady clock shared by every thread of the test.
inline qint64 steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Downloads shorter than the saver's own limits keep a fault case in seconds.
inline DownloadLimits ShortLimits()
{
    DownloadLimits l;
    l.connectTimeoutMs = 2000;
    l.totalTimeoutMs = 3000;
    l.stallSeconds = 2;
    return l;
}

// When each download ran, from every thread that fetches.
class DownloadLog {
public:
    void add(qint64 start, qint64 end)
    {
        const std::lock_guard lock(mutex_);
        spans_.push_back({start, end});
    }
    qint64 longestMs() const
    {
        const std::lock_guard lock(mutex_);
        qint64 longest = 0;
        for (const auto& [start, end] : spans_)
            longest = std::max(longest, end - start);
        return longest;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<qint64, qint64>> spans_;
};

// The real curl fetcher with short limits, timed.
class TimedFetcher final : public Fetcher {
public:
    explicit TimedFetcher(DownloadLog& log) : log_(log), curl_(ShortLimits()) {}
    bool downloadToFile(const QString& address, const QString& file) override
    {
        return fetch(address, file, {}).outcome == FetchOutcome::Stored;
    }
    FetchResult fetch(const QString& address, const QString& file, const FetchValidators& send) override
    {
        const qint64 start = steadyMs();
        const FetchResult result = curl_.fetch(address, file, send);
        log_.add(start, steadyMs());
        return result;
    }

private:
    DownloadLog& log_;
    CurlFetcher curl_;
};

// Passes every download on to another fetcher.
class ForwardingFetcher final : public Fetcher {
public:
    explicit ForwardingFetcher(Fetcher* to) : target(to) {}
    bool downloadToFile(const QString& address, const QString& file) override
    {
        return target->downloadToFile(address, file);
    }
    FetchResult fetch(const QString& address, const QString& file, const FetchValidators& send) override
    {
        return target->fetch(address, file, send);
    }
    Fetcher* target;
};

// The saver as it runs in a host's window, offscreen: the real main window,
// engine and input rules, a held clock, and real downloads. The engine's
// timer is stopped; the test ticks it at the moments it chooses.
struct FaultRun {
    explicit FaultRun(const QString& tempDir, const QString& feedUrl)
    {
        state.Mode = RunMode::Preview;
        state.TempDir = tempDir;
        state.settings.FeedUrl = feedUrl;
        session = std::make_unique<SaverSession>(state, platform);
        MainFrm& w = session->mainFrm();
        test::Child<QTimer>(w, "Timer1").stop();
        w.setGeometry(0, 0, 640, 480);
        w.show();
        engine = w.findChild<Scheduler*>();
        engine->setDownloadWorkers({[this] { return std::make_unique<TimedFetcher>(downloads); }, kDownloadWorkers});
        QObject::connect(&w, &MainFrm::keyReleased, &w, [this] { keyHandledAt = steadyMs(); });
    }
    ~FaultRun()
    {
        session.reset();
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QApplication::exec();
    }

    MainFrm& main() { return session->mainFrm(); }

    // Every download, the feed's and the pictures', from f instead.
    void fetchFrom(Fetcher& f)
    {
        fetcher.target = &f;
        engine->setDownloadWorkers({[&f] { return std::make_unique<ForwardingFetcher>(&f); }, kDownloadWorkers});
    }

    // One engine tick; when it started a refresh, events run until it ended.
    bool tickAndWait(int timeoutMs = 60000)
    {
        engine->tick();
        return RunEventsUntil([this] { return !engine->refreshing(); }, timeoutMs);
    }

    // Posts a Right-arrow release from another thread after delayMs, as the
    // window system would while the saver's thread is busy.
    void postKeyAfter(int delayMs)
    {
        // Made here: the event looks up the keyboard device, a QObject of this thread.
        auto* release = new QKeyEvent(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
        poster = std::thread([this, delayMs, release] {
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            keyPostedAt = steadyMs();
            QApplication::postEvent(&main(), release);
        });
    }

    // Runs events until the posted key was handled, at most timeoutMs.
    bool waitForKey(int timeoutMs)
    {
        if (poster.joinable())
            poster.join();
        QElapsedTimer t;
        t.start();
        while (keyHandledAt < 0 && t.elapsed() < timeoutMs)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        return keyHandledAt >= 0;
    }

    DownloadLog downloads;
    FakeClock clock;
    // Real draws: temporary names must differ as they do in a run.
    SystemRandom random;
    FakeCursor cursor;
    FakeScreens screens;
    TimedFetcher curl{downloads};
    ForwardingFetcher fetcher{&curl};
    RecordingBrowser browser;
    Platform platform{clock, random, cursor, screens, fetcher, browser};
    SaverState state;
    std::unique_ptr<SaverSession> session;
    Scheduler* engine = nullptr;
    std::thread poster;
    std::atomic<qint64> keyPostedAt{-1};
    std::atomic<qint64> keyHandledAt{-1};
};

}  // namespace vs::test
