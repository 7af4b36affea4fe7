#pragma once

#include <QObject>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QtGlobal>
#include <memory>
#include <optional>

class QWidget;

namespace vs {

class SaverSession;
struct Platform;
struct SaverState;

// A window number as XScreenSaver writes it: hexadecimal with 0x (any
// case) or decimal, surrounding spaces allowed. nullopt for anything else,
// for 0 and for numbers beyond 32 bits.
std::optional<qint64> ParseWindowNumber(const QString& text);

// The window an XScreenSaver-style host hands the saver: the number after
// "-window-id" / "--window-id" (or "--window-id=N") on the command line,
// else XSCREENSAVER_WINDOW. "-root" and "--root" only ask to draw on that
// window and change nothing. nullopt when neither names a window number.
std::optional<qint64> HostWindowRequest(const QString& commandLine, const QString& environmentWindow);
// The same, with XSCREENSAVER_WINDOW read from the process environment.
std::optional<qint64> HostWindowRequest(const QString& commandLine);

// Keeps an embedded main window at its host's client size: the host may
// resize its window (a settings program's preview pane, a screen change).
class HostSizeFollower : public QObject {
    Q_OBJECT
public:
    HostSizeFollower(QWidget& window, qint64 hostWindow, QObject* parent = nullptr);

    // Reads the host's size once and takes it on when it changed.
    void poll();

    static constexpr int kPollMs = 500;

private:
    QWidget& window_;
    qint64 host_;
    QTimer timer_;
};

// Runs the saver inside the host's window as the preview does, following
// its size; null when the number names no window.
std::unique_ptr<SaverSession> StartHosted(qint64 hostWindow, SaverState& state, const Platform& platform);

}  // namespace vs
