#pragma once

#include <QString>
#include <QStringList>
#include <memory>

namespace vs {

class SaverSession;
class SettingsStore;
struct Platform;
struct SaverState;

// What start-up leaves behind: a running session whose windows now carry the
// program, or none, and the program ends at once with exitCode.
struct Startup {
    std::unique_ptr<SaverSession> session;
    int exitCode = 0;
};

// The program's start: reads the settings, works out the run mode from the
// program's arguments and opens the one window that the mode needs.
Startup Main(const QStringList& arguments, SaverState& state, const Platform& platform, SettingsStore& store);

// Full screen only. False when another full-screen saver of this user runs
// and shows itself. Builds no window: the caller gives its main window the
// guard's title when this says the run may go on.
bool GuardSingleInstance();

// The title a running full-screen saver is found by.
inline const QString kGuardTitle = QStringLiteral("Zelmora");

}  // namespace vs
