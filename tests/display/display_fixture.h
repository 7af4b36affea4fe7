#pragma once

#include "feed/saver_state.h"
#include "platform/browser.h"
#include "platform/clock.h"
#include "platform/cursor.h"
#include "platform/fetcher.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "platform/screens.h"

namespace vs::test {

class NoFetcher final : public Fetcher {
public:
    bool downloadToFile(const QString&, const QString&) override { return false; }
};

// A platform of test parts: a held clock, screens at 15 twips per pixel.
struct TestPlatform {
    FakeClock clock;
    ScriptedRandom random;
    FakeCursor cursor;
    FakeScreens screens;
    NoFetcher fetcher;
    RecordingBrowser browser;
    Platform platform{clock, random, cursor, screens, fetcher, browser};
};

// Stores one item the way the refresh cycle does: through the shared record.
inline void storeItem(NewsStore& news, const QString& title, const QString& date,
                      const QString& link, const QString& description)
{
    news.Record.setTitle(title);
    news.Record.setPubDate(date);
    news.Record.setItemLink(link);
    news.Record.setImageUrl(QString());
    news.Record.setDescription(description);
    news.StoreRecord();
}

}  // namespace vs::test
