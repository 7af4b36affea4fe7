// vitrasol: the news screen saver. The host starts it with /s, /c or /p <window>.
#include "display/accessibility.h"
#include "feed/download.h"
#include "feed/saver_state.h"
#include "feed/temp_names.h"
#include "feed/temp_registry.h"
#include "platform/browser.h"
#include "platform/clock.h"
#include "platform/cursor.h"
#include "platform/native_window.h"
#include "platform/platform.h"
#include "platform/process_end.h"
#include "platform/program_start.h"
#include "platform/random.h"
#include "platform/screens.h"
#include "settings/settings_store.h"
#include "shell/saver_session.h"
#include "shell/startup.h"
#include "shell/usage.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // Before the display check, which only looks at an X11 display.
    vs::ChooseX11Platform();
    if (const auto end = vs::EndBeforeStart(vs::kSaverTexts, argc, argv))
        return *end;
    QApplication app(argc, argv);
    vs::InstallSaverAccessibility();

    vs::SystemClock clock;
    vs::SystemRandom random;
    vs::AppCursor cursor;
    vs::DesktopScreens screens;
    vs::CurlFetcher fetcher;
    vs::DesktopBrowser browser;
    const vs::Platform platform{clock, random, cursor, screens, fetcher, browser,
                                [] { return std::make_unique<vs::CurlFetcher>(vs::DownloadLimits::forPicture()); }};
    vs::SettingsStore store;
    vs::SaverState state;

    const vs::Startup started = vs::Main(QApplication::arguments(), state, platform, store);
    if (!started.session)
        return started.exitCode;
    // What a run killed outright (SIGKILL, power loss) left behind.
    vs::RemoveStaleTempFiles(state.TempDir);
    // Registered after the libraries that register exit handlers of their
    // own at start-up, so this one runs before theirs: an exit() from inside
    // a library (the display connection broke) stops the downloads and takes
    // their files while everything they use is still there.
    vs::InstallProcessEndHooks({&vs::AbortDownloads, &vs::TrackedTempFileCount, &vs::RemoveTrackedTempFiles});
    return QApplication::exec();
}
