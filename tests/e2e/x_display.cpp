#include "x_display.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace vs::e2e {

namespace {

constexpr int kStartMs = 15000;

Display* asDisplay(void* p) { return static_cast<Display*>(p); }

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
    XSync(dpy, False);
    xErrors = 0;
    auto* previous = XSetErrorHandler(countError);
    f();
    XSync(dpy, False);
    XSetErrorHandler(previous);
    return xErrors == 0;
}

QString textProperty(Display* dpy, Window w, const char* property)
{
    const Atom name = XInternAtom(dpy, property, False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    QString text;
    if (XGetWindowProperty(dpy, w, name, 0, 1024, False, AnyPropertyType, &type, &format, &count, &after,
                           &data) == Success && data) {
        if (format == 8)
            text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(count));
        XFree(data);
    }
    return text;
}

bool runTool(const QString& displayName, const QString& tool, const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", displayName);
    p.setProcessEnvironment(env);
    p.start(tool, args);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(2000);
        return false;
    }
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

}  // namespace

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

VirtualDisplay::VirtualDisplay(QSize size)
{
    // -displayfd 1: the server picks a free display and writes its number to stdout.
    server_.setProcessChannelMode(QProcess::SeparateChannels);
    server_.start("Xvfb", {"-displayfd", "1", "-screen", "0",
                           QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()),
                           "-nolisten", "tcp", "-noreset"});
    if (!server_.waitForStarted(kStartMs)) {
        error_ = "Xvfb did not start: " + server_.errorString();
        return;
    }
    QByteArray out;
    waitUntil([&] {
        server_.waitForReadyRead(100);
        out += server_.readAllStandardOutput();
        return out.contains('\n') || server_.state() == QProcess::NotRunning;
    }, kStartMs);
    const QByteArray number = out.trimmed();
    if (number.isEmpty()) {
        error_ = "Xvfb gave no display: " + QString::fromLocal8Bit(server_.readAllStandardError());
        return;
    }
    name_ = ':' + QString::fromLatin1(number);
}

VirtualDisplay::~VirtualDisplay() { stop(); }

bool VirtualDisplay::stop()
{
    if (server_.state() == QProcess::NotRunning)
        return true;
    server_.terminate();
    if (!server_.waitForFinished(5000)) {
        server_.kill();
        server_.waitForFinished(2000);
    }
    return server_.state() == QProcess::NotRunning;
}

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
    if (!title.isEmpty())
        XStoreName(dpy, w, title.toUtf8().constData());
    XMapWindow(dpy, w);
    XSync(dpy, False);
    return w;
}

void XClient::destroyWindow(quint64 id)
{
    quietly(asDisplay(dpy_), [&] { XDestroyWindow(asDisplay(dpy_), id); });
}

bool XClient::exists(quint64 id) const
{
    XWindowAttributes a{};
    Status ok = 0;
    return quietly(asDisplay(dpy_), [&] { ok = XGetWindowAttributes(asDisplay(dpy_), id, &a); }) && ok;
}

bool XClient::isViewable(quint64 id) const
{
    XWindowAttributes a{};
    Status ok = 0;
    return quietly(asDisplay(dpy_), [&] { ok = XGetWindowAttributes(asDisplay(dpy_), id, &a); }) && ok
        && a.map_state == IsViewable;
}

QRect XClient::geometry(quint64 id) const
{
    XWindowAttributes a{};
    Status ok = 0;
    if (!quietly(asDisplay(dpy_), [&] { ok = XGetWindowAttributes(asDisplay(dpy_), id, &a); }) || !ok)
        return {};
    return QRect(a.x, a.y, a.width, a.height);
}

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
        if (XQueryTree(asDisplay(dpy_), id, &root, &parent, &kids, &n) && kids) {
            for (unsigned int i = 0; i < n; ++i)
                out << kids[i];
            XFree(kids);
        }
    });
    return out;
}

quint64 XClient::root() const { return DefaultRootWindow(asDisplay(dpy_)); }

QList<quint64> XClient::findByTitle(const QString& title) const
{
    QList<quint64> found;
    QList<quint64> todo = children(root());
    while (!todo.isEmpty()) {
        const quint64 w = todo.takeFirst();
        if (textProperty(asDisplay(dpy_), w, "_NET_WM_NAME") == title
            || textProperty(asDisplay(dpy_), w, "WM_NAME") == title)
            found << w;
        todo << children(w);
    }
    return found;
}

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
    for (quint64 w = id; w != 0 && w != root(); w = parentOf(w)) {
        const int i = static_cast<int>(tops.indexOf(w));
        if (i >= 0)
            return i;
    }
    return -1;
}

QProcessEnvironment privateEnvironment(const QString& displayName, const QString& home)
{
    for (const char* sub : {"config", "run", "tmp"})
        QDir(home).mkpath(sub);
    QFile::setPermissions(home + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("XSCREENSAVER_WINDOW");
    env.insert("DISPLAY", displayName);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("XDG_CONFIG_HOME", home + "/config");
    env.insert("XDG_RUNTIME_DIR", home + "/run");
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
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

ProgramRun::ProgramRun(const QString& program, const QString& displayName, const QString& home)
{
    process_.setProcessEnvironment(privateEnvironment(displayName, home));
    process_.setProgram(program);
    process_.setProcessChannelMode(QProcess::MergedChannels);
}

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
    return process_.state() == QProcess::NotRunning || process_.waitForFinished(timeoutMs);
}

QString ProgramRun::output()
{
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

bool screenshot(const QString& displayName, const QString& pngPath)
{
    return runTool(displayName, "import", {"-display", displayName, "-window", "root", pngPath});
}

}  // namespace vs::e2e
