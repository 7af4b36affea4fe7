#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

// Whole-program test support: a private Xvfb display, the real programs run on
// it with private settings and temporary folders, and a look at its windows.
namespace vs::e2e {

// Polls cond every 50 ms until it holds or timeoutMs passed; true when it held.
bool waitUntil(const std::function<bool()>& cond, int timeoutMs);

// An Xvfb server on a display number it picks itself, stopped on destruction.
class VirtualDisplay {
public:
    explicit VirtualDisplay(QSize size = {1280, 800});
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool isRunning() const { return !name_.isEmpty(); }
    // Ends the server now, as a log-out or a crash of the display server
    // would; every client's connection breaks. True when it has ended.
    bool stop();
    QString name() const { return name_; }  // ":N"
    QString startError() const { return error_; }

private:
    QProcess server_;
    QString name_;
    QString error_;
};

// A real X server, Xorg with the dummy video driver, on a display number it
// picks itself, with a configuration file and log of its own in a temporary
// folder; stopped on destruction. Its monitors are RandR monitors set with
// xrandr, which Qt reports as screens. Xorg needs root (or a set-up
// Xorg.wrap): when it cannot start, startError() says why.
class XorgDisplay {
public:
    XorgDisplay();
    ~XorgDisplay();
    XorgDisplay(const XorgDisplay&) = delete;
    XorgDisplay& operator=(const XorgDisplay&) = delete;

    bool isRunning() const { return !name_.isEmpty(); }
    QString name() const { return name_; }
    QString startError() const { return error_; }

    // Replaces every monitor. Each is "NAME WxH+X+Y"; a name starting with
    // "*" is the primary. The framebuffer is sized to hold them all.
    bool setMonitors(const QStringList& monitors);
    bool removeMonitor(const QString& name);

private:
    QString xrandr(const QStringList& args);

    QTemporaryDir dir_;
    QProcess server_;
    QString name_;
    QString error_;
    QStringList monitorNames_;
};

// A Wayland session without a screen: weston's headless backend with its
// XWayland server, which it starts when the first X client connects. name()
// is that X server's display; stopped on destruction.
class WestonDisplay {
public:
    WestonDisplay();
    ~WestonDisplay();
    WestonDisplay(const WestonDisplay&) = delete;
    WestonDisplay& operator=(const WestonDisplay&) = delete;

    bool isRunning() const { return !name_.isEmpty(); }
    QString name() const { return name_; }
    QString startError() const { return error_; }
    // The compositor's socket, as a full path for WAYLAND_DISPLAY.
    QString waylandSocket() const { return dir_.filePath("wayland-vs"); }

private:
    QTemporaryDir dir_;  // the compositor's runtime folder and log
    QProcess server_;
    QString name_;
    QString error_;
};

// A client connection for looking at and making windows. Window ids are X ids.
class XClient {
public:
    explicit XClient(const QString& displayName);
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    bool isOpen() const { return dpy_ != nullptr; }

    // A mapped top-level window of this size at x, y.
    quint64 createWindow(QRect geometry, const QString& title = {});
    void destroyWindow(quint64 id);
    void unmapWindow(quint64 id);
    // Asks the window's program to close it (WM_DELETE_WINDOW), as a window
    // manager's close button or Alt+F4 does.
    void closeWindow(quint64 id);

    bool exists(quint64 id) const;
    bool isViewable(quint64 id) const;
    // Position inside the parent and size.
    QRect geometry(quint64 id) const;
    quint64 parentOf(quint64 id) const;
    QList<quint64> children(quint64 id) const;
    quint64 root() const;
    // Windows anywhere below the root whose WM_NAME or _NET_WM_NAME is title.
    QList<quint64> findByTitle(const QString& title) const;
    // Names of the atoms in the window's _NET_WM_STATE.
    QStringList netWmState(quint64 id) const;
    // Index of a top-level window (or its frame) in the root's stacking order, bottom first.
    int stackingIndex(quint64 id) const;
    // Where the window lies on the root, as xwininfo gives it: absolute corner and size.
    QRect rootGeometry(quint64 id) const;
    // The window holding the keyboard focus.
    quint64 focusedWindow() const;
    // Key presses and releases that reached the window since the last call;
    // counting starts with the first call.
    int keyEventsSince(quint64 id);

private:
    void* dpy_ = nullptr;  // Display*, kept out of the header
};

// The environment of a program run with a private home: its config, runtime
// and temporary folders are made under home, its cache is home/cache; no
// host window is inherited and loopback traffic takes no proxy.
QProcessEnvironment privateEnvironment(const QString& displayName, const QString& home);

// User plus system CPU time of a process, in seconds; -1 when unreadable.
double cpuSeconds(qint64 pid);

// One run of a program on the virtual display with a private home for its
// settings, runtime lock and temporary files. Killed on destruction.
class ProgramRun {
public:
    ProgramRun(const QString& program, const QString& displayName, const QString& home);
    ~ProgramRun();

    bool start(const QStringList& arguments);
    // True when the program ended within timeoutMs.
    bool waitForEnd(int timeoutMs);
    bool isRunning() const { return process_.state() != QProcess::NotRunning; }
    int exitCode() const { return process_.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return process_.exitStatus(); }
    QString output();

private:
    QProcess process_;
    QString log_;
};

// Input and screenshots through the usual X tools.
bool sendKey(const QString& displayName, const QString& key);
bool moveMouse(const QString& displayName, int x, int y);
// Asks the window manager to activate the window (_NET_ACTIVE_WINDOW), as a click would.
bool activateWindow(const QString& displayName, quint64 id);
// Any other input: xdotool with these arguments.
bool xdotool(const QString& displayName, const QStringList& arguments);
bool screenshot(const QString& displayName, const QString& pngPath);

}  // namespace vs::e2e
