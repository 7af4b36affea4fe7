/*
 * Starts private display servers (Xvfb, Xorg, headless weston) and programs for tests, then
 * inspects and drives their windows. A server's constructor blocks until the server names its
 * display; that name is what the X client, the program runs and the command-line tools connect to.
 * Failure leaves the name empty and an error text set, so callers check before going on. Window
 * queries talk to Xlib directly and count X errors through one process-wide handler, while input
 * and screenshots run external tools. Waiting is done by polling or blocking process calls,
 * without an event loop.
 */
#include "x_display.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace vs::e2e {

namespace {

// Bounds each startup wait separately: a constructor may spend this long on the process start and
// as long again waiting for the display name.
constexpr int kStartMs = 15000;

Display* asDisplay(void* p) { return static_cast<Display*>(p); }

// Shared by the whole process, like Xlib's error handler itself, so quietly() must not be nested
// or run on two threads at once.
int xErrors = 0;
int countError(Display*, XErrorEvent*)
{
    ++xErrors;
    return 0;
}

// Runs f with X errors counted instead of ending the test; true when none came.
template <class F>
bool quietly(Display* dpy, F&& f)
{
    // Requests are buffered and their errors arrive later. This round trip delivers errors of
    // earlier requests to the previous handler, so they are not blamed on f.
    XSync(dpy, False);
    xErrors = 0;
    auto* previous = XSetErrorHandler(countError);
    f();
    // Without this second round trip, errors caused by f could arrive after the old handler is
    // back, and the count would still read 0.
    XSync(dpy, False);
    XSetErrorHandler(previous);
    return xErrors == 0;
}

// Returns an empty string when the property is missing or is not made of bytes. It does not guard
// against X errors itself, so callers looking at windows that may vanish wrap it in quietly().
QString textProperty(Display* dpy, Window w, const char* property)
{
    const Atom name = XInternAtom(dpy, property, False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    QString text;
    // The length is in 32-bit units, so 1024 reads at most 4096 bytes; a longer text is cut there.
    if (XGetWindowProperty(dpy, w, name, 0, 1024, False, AnyPropertyType, &type, &format, &count, &after,
                           &data) == Success && data) {
        // Only for format 8 does count equal the number of bytes; for 16 or 32 it counts larger
        // items.
        if (format == 8)
            text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(count));
        XFree(data);
    }
    return text;
}

// What an X server started with -displayfd 1 names as its display: ":N", or
// empty when it ended or said nothing in time.
QString readDisplayNumber(QProcess& server)
{
    QByteArray out;
    // The number may come in pieces, so output is gathered until the newline shows it is complete:
    // "9" and then "9\n" gives ":99". waitForReadyRead also does the reading from the pipe, as no
    // event loop runs here.
    waitUntil([&] {
        server.waitForReadyRead(100);
        out += server.readAllStandardOutput();
        return out.contains('\n') || server.state() == QProcess::NotRunning;
    }, kStartMs);
    const QByteArray number = out.trimmed();
    return number.isEmpty() ? QString() : ':' + QString::fromLatin1(number);
}

// A server ends with the test program even when that one crashes.
void endWithParent(QProcess& server)
{
    // Must be set before start(): the modifier runs in the child between fork and exec, and the
    // setting lasts through the exec. Linux ties the signal to the thread that forked, so a server
    // started from a short-lived thread ends with that thread.
    server.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

// Asks with SIGTERM first so the server can clean up, and kills it after 5 s. A server that has
// already ended is left alone, so calling this twice does no harm.
void stopServer(QProcess& server)
{
    if (server.state() == QProcess::NotRunning)
        return;
    server.terminate();
    if (!server.waitForFinished(5000)) {
        server.kill();
        server.waitForFinished(2000);
    }
}

// Room for any layout the tests use; xrandr --fb then sets the size in use.
constexpr char kXorgConf[] = R"(Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0 - 1000.0
  VertRefresh 5.0 - 200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 8192 4096
  EndSubSection
EndSection
)";

// Runs a command-line tool to its end on the given display. True only for a normal exit with code
// 0; a tool that cannot start, crashes or overruns the limit gives false.
bool runTool(const QString& displayName, const QString& tool, const QStringList& args, int timeoutMs = 10000)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", displayName);
    p.setProcessEnvironment(env);
    p.start(tool, args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(2000);
        return false;
    }
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

}  // namespace

// The condition is checked at least once, even with a limit of 0, and once more after the last
// sleep. Time spent inside cond is not interrupted, so a slow condition can overrun the limit. The
// sleep handles no Qt events; a condition that depends on them must run them itself.
bool waitUntil(const std::function<bool()>& cond, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QThread::msleep(50);
    }
    return true;
}

// Does not throw: on failure name_ stays empty and error_ holds the reason. -noreset keeps the
// server from resetting when its last client disconnects, which matters as short-lived tools come
// and go.
VirtualDisplay::VirtualDisplay(QSize size)
{
    // -displayfd 1: the server picks a free display and writes its number to stdout.
    server_.setProcessChannelMode(QProcess::SeparateChannels);
    endWithParent(server_);
    server_.start("Xvfb", {"-displayfd", "1", "-screen", "0",
                           QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()),
                           "-nolisten", "tcp", "-noreset"});
    if (!server_.waitForStarted(kStartMs)) {
        error_ = "Xvfb did not start: " + server_.errorString();
        return;
    }
    name_ = readDisplayNumber(server_);
    if (name_.isEmpty())
        error_ = "Xvfb gave no display: " + QString::fromLocal8Bit(server_.readAllStandardError());
}

VirtualDisplay::~VirtualDisplay() { stop(); }

// The destructor runs this too, which is harmless after an explicit call. name_ is kept, so
// isRunning() tells that the display came up, not that it is still there.
bool VirtualDisplay::stop()
{
    stopServer(server_);
    return server_.state() == QProcess::NotRunning;
}

XorgDisplay::XorgDisplay()
{
    QFile conf(dir_.filePath("xorg.conf"));
    if (!dir_.isValid() || !conf.open(QIODevice::WriteOnly) || conf.write(kXorgConf) < 0) {
        error_ = "no temporary folder for the Xorg configuration";
        return;
    }
    // Closing flushes the buffered text to disk; Xorg must find the whole configuration when it
    // starts.
    conf.close();
    const QString log = dir_.filePath("xorg.log");
    // Standard output must carry nothing but the display number, so server messages stay on the
    // error channel, which is read for the error text.
    server_.setProcessChannelMode(QProcess::SeparateChannels);
    endWithParent(server_);
    server_.start("Xorg", {"-config", conf.fileName(), "-displayfd", "1", "-nolisten", "tcp", "-noreset",
                           "-novtswitch", "-sharevts", "-logfile", log});
    if (!server_.waitForStarted(kStartMs)) {
        error_ = "Xorg did not start (packages xserver-xorg-core, xserver-xorg-video-dummy): "
            + server_.errorString();
        return;
    }
    name_ = readDisplayNumber(server_);
    if (name_.isEmpty()) {
        QFile text(log);
        text.open(QIODevice::ReadOnly);
        error_ = "Xorg with the dummy driver gave no display (it needs root):\n"
            + QString::fromLocal8Bit(server_.readAllStandardError()).right(2000) + "\nlog " + log + ":\n"
            + QString::fromLocal8Bit(text.readAll()).right(2000);
        return;
    }
    // The dummy output's own mode would fix the framebuffer's least size.
    const QString off = xrandr({"--output", "DUMMY0", "--off"});
    if (!off.isEmpty()) {
        error_ = "xrandr on Xorg failed: " + off;
        // An empty name makes isRunning() false, though the process itself may live until the
        // destructor stops it.
        name_.clear();
    }
}

XorgDisplay::~XorgDisplay() { stopServer(server_); }

WestonDisplay::WestonDisplay()
{
    const QString log = dir_.filePath("weston.log");
    // The folder serves as XDG_RUNTIME_DIR, which must be accessible to its owner alone.
    QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", dir_.path());
    // With the developer's own displays removed, weston and its children cannot attach to the real
    // session.
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    server_.setProcessEnvironment(env);
    server_.setProcessChannelMode(QProcess::MergedChannels);
    endWithParent(server_);
    // The socket name is relative to XDG_RUNTIME_DIR and must match the one waylandSocket()
    // builds.
    server_.start("weston", {"--backend=headless-backend.so", "--xwayland", "--socket=wayland-vs", "--width=1280",
                             "--height=800", "--idle-time=0", "--log=" + log});
    if (!server_.waitForStarted(kStartMs)) {
        error_ = "weston did not start (packages weston, xwayland): " + server_.errorString();
        return;
    }
    // The log names the display that XWayland will serve.
    const QRegularExpression listening("xserver listening on display (:\\d+)");
    // The log is opened afresh on each pass because another process is writing it. Until the line
    // appears the match captures nothing, so name_ stays empty and polling goes on.
    waitUntil([&] {
        QFile text(log);
        if (text.open(QIODevice::ReadOnly))
            name_ = listening.match(QString::fromLocal8Bit(text.readAll())).captured(1);
        return !name_.isEmpty() || server_.state() == QProcess::NotRunning;
    }, kStartMs);
    if (name_.isEmpty()) {
        QFile text(log);
        text.open(QIODevice::ReadOnly);
        error_ = "weston gave no XWayland display: " + QString::fromLocal8Bit(server_.readAll())
            + QString::fromLocal8Bit(text.readAll()).right(2000);
    }
}

WestonDisplay::~WestonDisplay() { stopServer(server_); }

// Returns an empty string on success and a message otherwise, so callers test isEmpty(). The
// channels are merged so that the message includes what xrandr wrote to its error output.
QString XorgDisplay::xrandr(const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", name_);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("xrandr", args);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(2000);
        return "xrandr " + args.join(' ') + " did not end";
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return "xrandr " + args.join(' ') + ": " + QString::fromLocal8Bit(p.readAll());
    return {};
}

// Removes the old monitors, then checks the new descriptions, then sizes the framebuffer and adds
// the monitors one by one. It stops at the first failure without undoing earlier steps, so after
// false the old monitors may be gone and only some new ones present.
bool XorgDisplay::setMonitors(const QStringList& monitors)
{
    // A copy, because removeMonitor() changes monitorNames_ during the loop.
    const QStringList old = monitorNames_;
    for (const QString& name : old) {
        if (!removeMonitor(name))
            return false;
    }
    QRect all;
    QStringList geometries;
    for (const QString& m : monitors) {
        const QStringList parts = m.split(' ');
        // "1920x1080+1280+0" splits into width 1920, height 1080, x 1280 and y 0. value(1) yields
        // an empty string when the geometry is missing, which then fails the size check.
        const QStringList g = parts.value(1).split(QRegularExpression("[x+]"));
        if (parts.size() != 2 || g.size() != 4)
            return false;
        const QRect r(g[2].toInt(), g[3].toInt(), g[0].toInt(), g[1].toInt());
        all |= r;
        // Millimetres at 96 DPI, so Qt's twips per pixel stay 15.
        geometries << QStringLiteral("%1/%2x%3/%4+%5+%6")
                     .arg(r.width()).arg(qRound(r.width() * 25.4 / 96))
                     .arg(r.height()).arg(qRound(r.height() * 25.4 / 96))
                     .arg(r.x()).arg(r.y());
    }
    // QRect's right() and bottom() are the last pixel inside, hence the + 1. Monitors 1280x800+0+0
    // and 1920x1080+1280+0 give right 3199 and bottom 1079, so a framebuffer of 3200x1080.
    const QSize fb(all.right() + 1, all.bottom() + 1);
    if (!xrandr({"--fb", QStringLiteral("%1x%2").arg(fb.width()).arg(fb.height()), "--dpi", "96"}).isEmpty())
        return false;
    for (qsizetype i = 0; i < monitors.size(); ++i) {
        const QString name = monitors[i].section(' ', 0, 0);
        // "none" makes a monitor tied to no output, which is how several can exist on the one
        // dummy device.
        if (!xrandr({"--setmonitor", name, geometries[i], "none"}).isEmpty())
            return false;
        // The star only marks the primary and is not part of the name, so it is dropped for the
        // later --delmonitor.
        monitorNames_ << (name.startsWith('*') ? name.mid(1) : name);
    }
    return true;
}

bool XorgDisplay::removeMonitor(const QString& name)
{
    // Forgotten before xrandr runs, so a failed removal is not tried again by the next
    // setMonitors().
    monitorNames_.removeAll(name);
    return xrandr({"--delmonitor", name}).isEmpty();
}

// A failed connection leaves dpy_ null. Check isOpen() before calling the other methods, as they
// hand the pointer straight to Xlib.
XClient::XClient(const QString& displayName)
    : dpy_(XOpenDisplay(displayName.toLatin1().constData()))
{
}

XClient::~XClient()
{
    if (dpy_)
        XCloseDisplay(asDisplay(dpy_));
}

quint64 XClient::createWindow(QRect g, const QString& title)
{
    Display* dpy = asDisplay(dpy_);
    const Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), g.x(), g.y(), g.width(), g.height(), 0,
                                         0, WhitePixel(dpy, DefaultScreen(dpy)));
    // Set before mapping, so a window manager sees the title as soon as the window appears. The
    // bytes are UTF-8, which textProperty() decodes again.
    if (!title.isEmpty())
        XStoreName(dpy, w, title.toUtf8().constData());
    XMapWindow(dpy, w);
    // Makes sure the server has handled the requests before other connections look. Under a window
    // manager the actual mapping may come later, so poll isViewable() if that matters.
    XSync(dpy, False);
    return w;
}

void XClient::destroyWindow(quint64 id)
{
    // The window may already be gone; the resulting X error is counted and ignored.
    quietly(asDisplay(dpy_), [&] { XDestroyWindow(asDisplay(dpy_), id); });
}

void XClient::unmapWindow(quint64 id)
{
    quietly(asDisplay(dpy_), [&] { XUnmapWindow(asDisplay(dpy_), id); });
    XSync(asDisplay(dpy_), False);
}

// Only sends the request: the program decides when, or whether, to close, so poll exists()
// afterwards.
void XClient::closeWindow(quint64 id)
{
    Display* dpy = asDisplay(dpy_);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = id;
    event.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the message to the client that created the
    // window, whatever events it selected.
    quietly(dpy, [&] { XSendEvent(dpy, id, False, NoEventMask, &event); });
    XSync(dpy, False);
}

bool XClient::exists(quint64 id) const
{
    XWindowAttributes a{};
    Status ok = 0;
    // quietly() has to come first, since it is the call that fills ok.
    return quietly(asDisplay(dpy_), [&] { ok = XGetWindowAttributes(asDisplay(dpy_), id, &a); }) && ok;
}

bool XClient::isViewable(quint64 id) const
{
    XWindowAttributes a{};
    Status ok = 0;
    return quietly(asDisplay(dpy_), [&] { ok = XGetWindowAttributes(asDisplay(dpy_), id, &a); }) && ok
        && a.map_state == IsViewable;
}

// A null rectangle means the window does not exist; rootGeometry() relies on this.
QRect XClient::geometry(quint64 id) const
{
    XWindowAttributes a{};
    Status ok = 0;
    if (!quietly(asDisplay(dpy_), [&] { ok = XGetWindowAttributes(asDisplay(dpy_), id, &a); }) || !ok)
        return {};
    return QRect(a.x, a.y, a.width, a.height);
}

// Gives 0 for the root window and for a window that no longer exists, which ends the climb in
// stackingIndex().
quint64 XClient::parentOf(quint64 id) const
{
    Window root = None, parent = None;
    Window* kids = nullptr;
    unsigned int n = 0;
    quietly(asDisplay(dpy_), [&] {
        if (XQueryTree(asDisplay(dpy_), id, &root, &parent, &kids, &n) && kids)
            XFree(kids);
    });
    return parent;
}

QList<quint64> XClient::children(quint64 id) const
{
    Window root = None, parent = None;
    Window* kids = nullptr;
    unsigned int n = 0;
    QList<quint64> out;
    quietly(asDisplay(dpy_), [&] {
        // Xlib allocates the list, so the ids are copied out before it is freed. They come in
        // stacking order, bottom first.
        if (XQueryTree(asDisplay(dpy_), id, &root, &parent, &kids, &n) && kids) {
            for (unsigned int i = 0; i < n; ++i)
                out << kids[i];
            XFree(kids);
        }
    });
    return out;
}

quint64 XClient::root() const { return DefaultRootWindow(asDisplay(dpy_)); }

// Walks the tree breadth first, starting with the root's children, so outer windows come before
// those nested in them. A missing property reads as an empty string, so an empty title also
// matches windows lacking either name.
QList<quint64> XClient::findByTitle(const QString& title) const
{
    QList<quint64> found;
    QList<quint64> todo = children(root());
    while (!todo.isEmpty()) {
        const quint64 w = todo.takeFirst();
        // A window may go while we look: a program that ends takes its windows along.
        QString net, plain;
        quietly(asDisplay(dpy_), [&] {
            net = textProperty(asDisplay(dpy_), w, "_NET_WM_NAME");
            plain = textProperty(asDisplay(dpy_), w, "WM_NAME");
        });
        if (net == title || plain == title)
            found << w;
        todo << children(w);
    }
    return found;
}

// The window must exist, as this query is not wrapped in quietly(). A window without the property
// gives an empty list.
QStringList XClient::netWmState(quint64 id) const
{
    Display* dpy = asDisplay(dpy_);
    const Atom state = XInternAtom(dpy, "_NET_WM_STATE", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    QStringList names;
    if (XGetWindowProperty(dpy, id, state, 0, 64, False, XA_ATOM, &type, &format, &count, &after, &data)
            == Success && data) {
        // Xlib hands out format 32 data as an array of longs, even where a long has 64 bits, so it
        // can be read as Atoms directly.
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count; ++i) {
            char* name = XGetAtomName(dpy, atoms[i]);
            names << QString::fromLatin1(name);
            XFree(name);
        }
        XFree(data);
    }
    return names;
}

int XClient::stackingIndex(quint64 id) const
{
    const QList<quint64> tops = children(root());
    // A window manager may put the window inside a frame, and then only the frame is among the
    // root's children. Climbing finds that ancestor; a vanished window has parent 0 and gives -1.
    for (quint64 w = id; w != 0 && w != root(); w = parentOf(w)) {
        const int i = static_cast<int>(tops.indexOf(w));
        if (i >= 0)
            return i;
    }
    return -1;
}

QRect XClient::rootGeometry(quint64 id) const
{
    Display* dpy = asDisplay(dpy_);
    const QRect g = geometry(id);
    int x = 0, y = 0;
    Window child = None;
    // Translates the window's own corner (0, 0) to root coordinates. Without borders, a window at
    // 10,20 in a frame at 100,50 gives 110,70, where geometry() alone would say 10,20.
    if (g.isNull() || !quietly(dpy, [&] { XTranslateCoordinates(dpy, id, root(), 0, 0, &x, &y, &child); }))
        return {};
    return QRect(QPoint(x, y), g.size());
}

// X may also answer 0 (None) or 1 (PointerRoot), which are focus modes and not windows.
quint64 XClient::focusedWindow() const
{
    Window w = None;
    int revert = 0;
    XGetInputFocus(asDisplay(dpy_), &w, &revert);
    return w;
}

int XClient::keyEventsSince(quint64 id)
{
    Display* dpy = asDisplay(dpy_);
    // The selection belongs to this connection only, so the program owning the window still gets
    // its keys. Selecting again on each call keeps the same mask.
    XSelectInput(dpy, id, KeyPressMask | KeyReleaseMask);
    XSync(dpy, False);
    int n = 0;
    XEvent e;
    // Takes the matching events off the queue without blocking, so the next call starts from zero.
    // One keystroke counts as 2, a press and a release.
    while (XCheckWindowEvent(dpy, id, KeyPressMask | KeyReleaseMask, &e))
        ++n;
    return n;
}

QProcessEnvironment privateEnvironment(const QString& displayName, const QString& home)
{
    // mkpath also creates home itself when it is missing; the run folder must exist before its
    // permissions are set.
    for (const char* sub : {"config", "run", "tmp"})
        QDir(home).mkpath(sub);
    QFile::setPermissions(home + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("XSCREENSAVER_WINDOW");
    env.insert("DISPLAY", displayName);
    // Forces Qt onto X11, even when the developer's own session is Wayland.
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("XDG_CONFIG_HOME", home + "/config");
    env.insert("XDG_RUNTIME_DIR", home + "/run");
    // The saver's cache between runs: the test's own, never the developer's
    // nor another test's. Left for the saver to make.
    env.insert("XDG_CACHE_HOME", home + "/cache");
    env.insert("TEMP", home + "/tmp");
    env.insert("no_proxy", "127.0.0.1,localhost");
    env.insert("NO_PROXY", "127.0.0.1,localhost");
    return env;
}

double cpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // Fields after the command: state is field 3, utime 14, stime 15.
    const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (rest.size() < 13)
        return -1;
    const double ticks = rest.at(11).toDouble() + rest.at(12).toDouble();
    // At 100 ticks a second, utime 150 and stime 50 give 2.0 seconds.
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

ProgramRun::ProgramRun(const QString& program, const QString& displayName, const QString& home)
{
    process_.setProcessEnvironment(privateEnvironment(displayName, home));
    process_.setProgram(program);
    process_.setProcessChannelMode(QProcess::MergedChannels);
}

// Allows 3 s after SIGTERM for an orderly end, then kills the program.
ProgramRun::~ProgramRun()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    if (!process_.waitForFinished(3000)) {
        process_.kill();
        process_.waitForFinished(2000);
    }
}

bool ProgramRun::start(const QStringList& arguments)
{
    process_.setArguments(arguments);
    process_.start();
    return process_.waitForStarted(kStartMs);
}

bool ProgramRun::waitForEnd(int timeoutMs)
{
    // The state is checked first because waitForFinished() returns false for a process that has
    // already ended.
    return process_.state() == QProcess::NotRunning || process_.waitForFinished(timeoutMs);
}

QString ProgramRun::output()
{
    // readAll() empties the process's buffer, so the text is collected in log_ and each call
    // returns everything so far.
    log_ += QString::fromLocal8Bit(process_.readAll());
    return log_;
}

bool sendKey(const QString& displayName, const QString& key)
{
    return runTool(displayName, "xdotool", {"key", key});
}

bool moveMouse(const QString& displayName, int x, int y)
{
    return runTool(displayName, "xdotool", {"mousemove", QString::number(x), QString::number(y)});
}

bool activateWindow(const QString& displayName, quint64 id)
{
    // --sync makes xdotool wait until the window is really active; if that never happens, the time
    // limit in runTool() ends the wait with false.
    return runTool(displayName, "xdotool", {"windowactivate", "--sync", QString::number(id)});
}

bool xdotool(const QString& displayName, const QStringList& arguments)
{
    // Typing an address key by key takes its time on a busy machine.
    return runTool(displayName, "xdotool", arguments, 15000);
}

bool screenshot(const QString& displayName, const QString& pngPath)
{
    return runTool(displayName, "import", {"-display", displayName, "-window", "root", pngPath});
}

}  // namespace vs::e2e
