// vitrasol: the news screen saver. The host starts it with /s, /c or /p <window>.
#include "feed/download.h"
#include "feed/saver_state.h"
#include "platform/browser.h"
#include "platform/clock.h"
#include "platform/cursor.h"
#include "platform/native_window.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "platform/screens.h"
#include "settings/settings_store.h"
#include "shell/program_end.h"
#include "shell/run_mode.h"
#include "shell/saver_session.h"
#include "shell/startup.h"

#include <QApplication>

int main(int argc, char** argv)
{
    vs::ChooseX11Platform();
    QApplication app(argc, argv);
    // An end leaves at once, also from inside a refresh cycle's event pass.
    vs::SetEndMode(vs::EndMode::ExitProcess);

    vs::SystemClock clock;
    vs::SystemRandom random;
    vs::AppCursor cursor;
    vs::DesktopScreens screens;
    vs::CurlFetcher fetcher;
    vs::DesktopBrowser browser;
    const vs::Platform platform{clock, random, cursor, screens, fetcher, browser};
    vs::SettingsStore store;
    vs::SaverState state;

    const vs::Startup started =
        vs::Main(vs::CommandLineFromArguments(QApplication::arguments()), state, platform, store);
    if (!started.session)
        return started.exitCode;
    return QApplication::exec();
}
