#include "platform/native_window.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace vs {

void ChooseX11Platform()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

}  // namespace vs

namespace vs::native {

namespace {

// A connection of our own: queries on foreign windows then cannot disturb the
// toolkit's connection, and their errors come back to us alone.
Display* display()
{
    static Display* dpy = [] () -> Display* {
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (!x11 || !x11->display())
            return nullptr;
        return XOpenDisplay(DisplayString(x11->display()));
    }();
    return dpy;
}

int xErrors = 0;
int countError(Display*, XErrorEvent*)
{
    ++xErrors;
    return 0;
}

// Runs f with errors counted instead of ending the program; true when none came.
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

Window asWindow(qint64 id)
{
    // Window numbers are 29-bit X resource ids; anything else names no window.
    return (id > 0 && id <= 0x1fffffff) ? static_cast<Window>(id) : None;
}

QString netWmName(Display* dpy, Window w)
{
    const Atom name = XInternAtom(dpy, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    QString text;
    if (XGetWindowProperty(dpy, w, name, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success
        && data) {
        if (type == utf8 && format == 8)
            text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(count));
        XFree(data);
    }
    return text;
}

QString wmName(Display* dpy, Window w)
{
    XTextProperty prop{};
    QString text;
    if (XGetWMName(dpy, w, &prop) && prop.value) {
        char** list = nullptr;
        int n = 0;
        if (XmbTextPropertyToTextList(dpy, &prop, &list, &n) >= Success && n > 0 && list) {
            text = QString::fromLocal8Bit(list[0]);
            XFreeStringList(list);
        } else {
            text = QString::fromLatin1(reinterpret_cast<const char*>(prop.value), static_cast<qsizetype>(prop.nitems));
        }
        XFree(prop.value);
    }
    return text;
}

bool hasTitle(Display* dpy, Window w, const QString& title)
{
    return netWmName(dpy, w) == title || wmName(dpy, w) == title;
}

// Mapped, and every window above it too: on show, not closed or lingering.
bool isViewable(Display* dpy, Window w)
{
    XWindowAttributes attributes{};
    return XGetWindowAttributes(dpy, w, &attributes) && attributes.map_state == IsViewable;
}

bool isShownWithTitle(Display* dpy, Window w, const QString& title)
{
    return hasTitle(dpy, w, title) && isViewable(dpy, w);
}

QList<Window> childrenOf(Display* dpy, Window w)
{
    Window root = None, parent = None;
    Window* kids = nullptr;
    unsigned int n = 0;
    QList<Window> out;
    if (XQueryTree(dpy, w, &root, &parent, &kids, &n) && kids) {
        out.reserve(n);
        for (unsigned int i = 0; i < n; ++i)
            out << kids[i];
        XFree(kids);
    }
    return out;
}

// Sets or clears one _NET_WM_STATE atom on a window that is not mapped yet.
void addNetWmState(Display* dpy, Window w, const char* stateName)
{
    const Atom state = XInternAtom(dpy, "_NET_WM_STATE", False);
    const Atom wanted = XInternAtom(dpy, stateName, False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    QList<Atom> atoms;
    if (XGetWindowProperty(dpy, w, state, 0, 64, False, XA_ATOM, &type, &format, &count, &after, &data) == Success
        && data) {
        const auto* list = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count; ++i)
            atoms << list[i];
        XFree(data);
    }
    if (atoms.contains(wanted))
        return;
    atoms << wanted;
    XChangeProperty(dpy, w, state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(atoms.constData()), static_cast<int>(atoms.size()));
}

}  // namespace

std::optional<QSize> ClientSize(qint64 windowId)
{
    Display* dpy = display();
    const Window w = asWindow(windowId);
    if (!dpy || w == None)
        return std::nullopt;
    XWindowAttributes attrs{};
    Status ok = 0;
    if (!quietly(dpy, [&] { ok = XGetWindowAttributes(dpy, w, &attrs); }) || !ok)
        return std::nullopt;
    return QSize(attrs.width, attrs.height);
}

bool WindowExists(qint64 windowId) { return ClientSize(windowId).has_value(); }

bool EmbedInto(QWidget* w, qint64 parentId, QSize size)
{
    if (!w || !WindowExists(parentId))
        return false;
    w->setAttribute(Qt::WA_ShowWithoutActivating);
    w->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    w->winId();  // the widget needs its native window before it can move in
    // The foreign window lives as long as the preview does; it is never deleted
    // because its QObject children include the widget's own window.
    QWindow* host = QWindow::fromWinId(static_cast<WId>(parentId));
    w->windowHandle()->setParent(host);
    w->setGeometry(QRect(QPoint(0, 0), size));
    w->show();
    return true;
}

bool FindTopLevelByTitle(const QString& title)
{
    Display* dpy = display();
    if (!dpy)
        return false;
    bool found = false;
    quietly(dpy, [&] {
        for (Window top : childrenOf(dpy, DefaultRootWindow(dpy))) {
            if (isShownWithTitle(dpy, top, title))
                return void(found = true);
            // A reparenting window manager puts the client one level down.
            for (Window client : childrenOf(dpy, top)) {
                if (isShownWithTitle(dpy, client, title))
                    return void(found = true);
            }
        }
    });
    return found;
}

void SetTopmost(QWidget* w)
{
    if (!w)
        return;
    // Changing a flag hides a shown widget; the hint also sets _NET_WM_STATE_ABOVE.
    const bool shown = w->isVisible();
    w->setWindowFlag(Qt::WindowStaysOnTopHint);
    if (shown)
        w->show();
    w->raise();
}

void SetSkipTaskbar(QWidget* w)
{
    Display* dpy = display();
    if (!w || !dpy || w->isVisible())
        return;
    const Window id = static_cast<Window>(w->winId());
    addNetWmState(dpy, id, "_NET_WM_STATE_SKIP_TASKBAR");
    addNetWmState(dpy, id, "_NET_WM_STATE_SKIP_PAGER");
    XSync(dpy, False);
}

}  // namespace vs::native
