#include "shell/startup.h"

#include "dialog/configfrm.h"
#include "display/main_frm.h"
#include "feed/fetch/disk_cache.h"
#include "feed/fetch/download.h"
#include "feed/saver_state.h"
#include "feed/fetch/temp_names.h"
#include "feed/fetch/temp_registry.h"
#include "platform/native_window.h"
#include "platform/platform.h"
#include "platform/termination_signals.h"
#include "settings/load_settings.h"
#include "shell/command_line.h"
#include "shell/saver_session.h"

namespace vs {

namespace {

std::unique_ptr<SaverSession> startFullScreen(SaverState& state, const Platform& platform)
{
    if (!GuardSingleInstance())
        return nullptr;
    auto session = std::make_unique<SaverSession>(state, platform);
    // The first instance takes the title as well, so that a second one, which
    // finds the lock taken, also finds the window and is turned away.
    session->mainFrm().setWindowTitle(kGuardTitle);
    session->startFullScreen();
    return session;
}

std::unique_ptr<SaverSession> startPreview(const CommandLine& line, SaverState& state, const Platform& platform)
{
    // An XScreenSaver-style host names its window instead of giving a switch,
    // and may resize it; a preview pane keeps its size.
    const bool hosted = line.hostWindow.has_value();
    const std::optional<qint64> host = hosted ? line.hostWindow : std::optional<qint64>(line.previewWindow);
    // No number, one out of range, or one that names no window: nothing to draw into.
    if (!host)
        return nullptr;
    const std::optional<QSize> size = native::ClientSize(*host);
    if (!size)
        return nullptr;
    auto session = std::make_unique<SaverSession>(state, platform);
    session->startPreview(*host, *size, hosted);
    return session;
}

// Downloads go into a folder of the run's own; what runs killed outright
// left (whole folders, and loose files of older versions) goes first.
void useRunTempFolder(QString& tempDir)
{
    const QString base = TempFolderBase(tempDir);
    RemoveStaleTempFolders(base);
    RemoveStaleTempFiles(tempDir);
    const QString own = MakeRunTempFolder(base);
    if (own.isEmpty())
        return;  // downloads then go where the folder could not be made, and most likely fail
    tempDir = own;
    TrackTempFolder(own);
}

}  // namespace

bool GuardSingleInstance()
{
    const bool first = AcquireInstanceLock(QStringLiteral("vitrasol"));
    return first || !native::FindTopLevelByTitle(kGuardTitle);
}

Startup Main(const QStringList& arguments, SaverState& state, const Platform& platform, SettingsStore& store)
{
    LoadSettings(store, state.settings, state.TempDir);
    const CommandLine line = ParseCommandLine(arguments);
    state.Mode = line.mode;
    Startup result;
    switch (line.mode) {
    case RunMode::Configure:
        // Modal: returns when the dialog closes, and the program ends with it.
        ShowConfigureDialog(store, state.settings, platform.screens);
        break;
    case RunMode::Preview:
        result.session = startPreview(line, state, platform);
        break;
    case RunMode::FullScreen:
        result.session = startFullScreen(state, platform);
        break;
    }
    if (result.session) {
        useRunTempFolder(state.TempDir);
        // The user's cache outlives the run; it is made, checked and used
        // on the refresh's workers, and only when something is kept.
        state.CacheDir = DiskCache::UserFolder();
        SaverSession* session = result.session.get();
        new TerminationSignals([session] { session->end(); }, &CancelEveryJob, session);
    }
    return result;
}

}  // namespace vs
