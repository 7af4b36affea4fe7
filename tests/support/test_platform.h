#pragma once

#include "platform/browser.h"
#include "platform/clock.h"
#include "platform/cursor.h"
#include "platform/fetcher.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "platform/screens.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

namespace vs {

// A clock that only moves when told to; both readings advance together.
class FakeClock final : public Clock {
public:
    explicit FakeClock(const QDateTime& start = QDateTime(QDate(2026, 12, 15), QTime(12, 0, 0)));
    QDateTime localNow() const override;
    qint64 monotonicMs() const override { return mono_; }

    void set(const QDateTime& t);  // jumps the wall clock only
    void advanceMs(qint64 ms);
    void advanceSeconds(qint64 s) { advanceMs(s * 1000); }
    void advanceMinutes(qint64 m) { advanceMs(m * 60000); }

private:
    QDateTime wall_;
    qint64 subMs_ = 0;  // wall-clock milliseconds below the whole second
    qint64 mono_ = 0;
};

// Hands out a fixed sequence (cycling), records how often it was reseeded.
class ScriptedRandom final : public Random {
public:
    explicit ScriptedRandom(QList<double> values = {0.5}) : values_(std::move(values)) {}
    double next() override;
    void reseed(double) override { ++reseeds; }
    void setValues(QList<double> values) { values_ = std::move(values); pos_ = 0; }

    int draws = 0;
    int reseeds = 0;

private:
    QList<double> values_;
    qsizetype pos_ = 0;
};

class FakeCursor final : public Cursor {
public:
    bool hidden = false;

protected:
    void apply(bool h) override { hidden = h; }
};

class FakeScreens final : public Screens {
public:
    explicit FakeScreens(QList<QRect> all = {QRect(0, 0, 1920, 1080)}) : all_(std::move(all)) {}
    QRect primary() const override { return all_.value(0); }
    QList<QRect> monitors() const override { return all_; }
    double twipsPerPixelX() const override { return tppX; }
    double twipsPerPixelY() const override { return tppY; }
    void onChanged(QObject* context, std::function<void()> f) override
    {
        listeners_.push_back({context, std::move(f)});
    }

    // A new layout, primary first; every listener hears of it at once.
    void setMonitors(QList<QRect> all);

    double tppX = 15.0;
    double tppY = 15.0;

private:
    QList<QRect> all_;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> listeners_;
};

class RecordingBrowser final : public Browser {
public:
    void open(const QString& address) override { opened << address; }
    QStringList opened;
};

namespace test {

// Every download fails at once, as with no network at all.
class NoFetcher final : public Fetcher {
public:
    bool downloadToFile(const QString&, const QString&) override { return false; }
};

// A platform of test parts: a held clock, screens at 15 twips per pixel.
struct TestPlatform {
    TestPlatform() = default;
    explicit TestPlatform(QList<QRect> monitors) : screens(std::move(monitors)) {}

    FakeClock clock;
    ScriptedRandom random;
    FakeCursor cursor;
    FakeScreens screens;
    NoFetcher fetcher;
    RecordingBrowser browser;
    Platform platform{clock, random, cursor, screens, fetcher, browser};
};

}  // namespace test
}  // namespace vs
