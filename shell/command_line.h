#pragma once

#include "feed/saver_state.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

namespace vs {

// What the host asked for, read once at start-up.
struct CommandLine {
    RunMode mode = RunMode::FullScreen;
    // The number after /P: the host's preview pane.
    std::optional<qint32> previewWindow;
    // The window an XScreenSaver-style host hands the saver instead of a
    // switch; the run is then a preview drawn in it.
    std::optional<qint64> hostWindow;
};

// The host may split "/p 4711" into two arguments or not, so the arguments
// after the program's own path are read as one line joined by single spaces.
// The switch is the first two characters of the trimmed, upper-cased line:
// "/C" configures, "/P" previews in the window of the line's trailing number,
// everything else runs full screen. Without a switch, a host window is the
// number after "-window-id" / "--window-id" (or "--window-id=N"), else
// environmentWindow (XSCREENSAVER_WINDOW); "-root" and "--root" only ask to
// draw on that window and change nothing.
CommandLine ParseCommandLine(const QStringList& arguments, const QString& environmentWindow);
// The same, with XSCREENSAVER_WINDOW read from the process environment.
CommandLine ParseCommandLine(const QStringList& arguments);

// The run of digits that ends the trimmed text, leading zeros allowed;
// nullopt when the text ends without a digit or the number does not fit
// a signed 32-bit integer.
std::optional<qint32> TrailingNumber(const QString& text);

// A window number as XScreenSaver writes it: hexadecimal with 0x (any
// case) or decimal, surrounding spaces allowed. nullopt for anything else,
// for 0 and for numbers beyond 32 bits.
std::optional<qint64> ParseWindowNumber(const QString& text);

}  // namespace vs
