#include "dialog/settings_program.h"

#include "feed/fetch/temp_registry.h"
#include "platform/job_runner.h"
#include "platform/process_end.h"
#include "platform/screens.h"
#include "platform/termination_signals.h"
#include "settings/load_settings.h"

#include <QApplication>
#include <QIcon>

#include <cstdlib>

namespace vs {

namespace {

// How long an end waits for the check's worker, cut short, to let go of its
// file; a transfer stops at its next progress call, well within this.
constexpr int kOwnersWaitMs = 1000;

}  // namespace

const ProgramTexts kSettingsTexts{
    "vitrasolset",
    {
        "Usage: vitrasolset\n"
        "       vitrasolset --help | --version\n"
        "\n"
        "Settings of the vitrasol news screen saver: minutes between feed downloads,\n"
        "seconds between item changes, and the news to show: one of the portal's 13\n"
        "channels or a feed of your own, by its address or its site's. Other\n"
        "arguments are ignored. See vitrasolset(1).\n",

        "Uporaba: vitrasolset\n"
        "         vitrasolset --help | --version\n"
        "\n"
        "Nastavitve ohranjevalnika zaslona z novicami vitrasol: minute med prenosi\n"
        "vira, sekunde med menjavami novic in novice, ki jih kaže: eno od 13 poglavij\n"
        "portala ali lastni vir, po njegovem naslovu ali naslovu njegovega spletnega\n"
        "mesta. Drugi argumenti se ne upoštevajo. Glejte vitrasolset(1).\n",
    },
    VS_VERSION,
};

std::unique_ptr<Configfrm> OpenSettingsWindow(SettingsStore& store, SettingsValues& values,
                                              const Screens& screens, FeedCheck::MakeFetcher makeFetcher)
{
    values.FeedUrl = ReadFeedUrl(store);
    values.ExtraFeedUrls = ReadExtraFeedUrls(store, values.FeedUrl);
    auto dialog = std::make_unique<Configfrm>(store, values, screens, std::move(makeFetcher));
    dialog->setWindowIcon(QIcon(QStringLiteral(":/artwork/settings.ico")));
    const QRect screen = screens.primary();
    dialog->move(screen.x() + (screen.width() - dialog->width()) / 2,
                 screen.y() + (screen.height() - dialog->height()) / 2);
    dialog->show();
    return dialog;
}

int RunSettingsProgram()
{
    QGuiApplication::setDesktopFileName(QStringLiteral("vitrasolset"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/artwork/settings.ico")));
    // After the libraries' own exit handlers, so this one runs first: an
    // exit() from inside one (the display connection broke) still stops the
    // check and takes its files and folder.
    InstallProcessEndHooks({&CancelEveryJob, &TrackedTempFileCount, &RemoveTrackedTemporaries}, kOwnersWaitMs);
    SettingsStore store;
    SettingsValues values;
    DesktopScreens screens;
    auto dialog = OpenSettingsWindow(store, values, screens);
    QObject::connect(dialog.get(), &QDialog::finished, qApp, &QCoreApplication::quit);
    EndOnTerminationSignals(*dialog);
    const int code = QApplication::exec();
    // The check's worker lets go, and its folder goes with the dialog.
    CancelEveryJob();
    dialog.reset();
    // A worker left in a long read may still use what a return from main
    // would destroy: the process ends here, through the hooks.
    if (JobRunner::AbandonedWorkerCount() > 0)
        std::quick_exit(code);
    return code;
}

}  // namespace vs
