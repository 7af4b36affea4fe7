// vitrasol: the news screen saver. The host starts it with /s, /c or /p <window>.
#include "display/accessibility.h"
#include "feed/fetch/download.h"
#include "platform/job_runner.h"
#include "feed/saver_state.h"
#include "feed/fetch/temp_registry.h"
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

#include <cstdlib>

namespace {

// Bounds the wait of every end for the owners of temporary files that were
// cut short (a transfer ends at its next progress call, a decode at its next
// read); with the workers' own grace the whole end stays under 3 s.
constexpr int kOwnersWaitMs = 1000;

}  // namespace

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

    vs::Startup started = vs::Main(QApplication::arguments(), state, platform, store);
    if (!started.session) {
        // The settings dialog has closed; a check's worker it left behind
        // still uses what main's return would destroy.
        if (vs::JobRunner::AbandonedWorkerCount() > 0)
            std::quick_exit(started.exitCode);
        return started.exitCode;
    }
    // Registered after the libraries that register exit handlers of their
    // own at start-up, so this one runs before theirs: an exit() from inside
    // a library (the display connection broke) stops the downloads and takes
    // their files while everything they use is still there.
    vs::InstallProcessEndHooks({&vs::CancelEveryJob, &vs::TrackedTempFileCount, &vs::RemoveTrackedTemporaries},
                               kOwnersWaitMs);
    const int code = QApplication::exec();
    // The loop has returned and the signals are the process end's again.
    // Nothing more is downloaded; the workers get their grace, and a worker
    // still in a decode after it is left behind.
    vs::CancelEveryJob();
    started.session.reset();
    // What a worker left behind may still use (the shared fetcher, the image
    // plugins) is not destroyed under it: the process ends here, through the
    // hooks, without returning from main.
    if (vs::JobRunner::AbandonedWorkerCount() > 0)
        std::quick_exit(code);
    return code;
}
