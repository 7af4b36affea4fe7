#pragma once

#include <QSize>
#include <QString>
#include <optional>

class QWidget;

namespace vs {

// Makes Qt use its X11 platform (xcb) unless QT_QPA_PLATFORM names another;
// call before the application object exists. The calls below are X11 calls:
// under a Wayland session they reach the saver's windows only through XWayland.
void ChooseX11Platform();

// Calls on native (X11) windows. Everything here fails softly: a window that
// does not exist gives nullopt / false.
namespace native {

// Client size of a foreign window, or nullopt when the number names no window.
std::optional<QSize> ClientSize(qint64 windowId);
bool WindowExists(qint64 windowId);
// Makes w a child of the foreign window at 0,0 with the given size, shown, not activated.
bool EmbedInto(QWidget* w, qint64 parentId, QSize size);
// Whether a top-level window with this title (WM_NAME or _NET_WM_NAME) is
// on show: a closed or unmapped one does not count.
bool FindTopLevelByTitle(const QString& title);
// Keeps w above other windows.
void SetTopmost(QWidget* w);
// Keeps w out of the task bar and pager; call before the widget is first shown.
void SetSkipTaskbar(QWidget* w);

}  // namespace native

// Per-user lock held until ReleaseInstanceLock or the end of the process:
// false when an earlier instance of the program holds it.
bool AcquireInstanceLock(const QString& name);
// A run that has ended lets go of it, so a new start while it still winds
// down is an earlier instance's no more.
void ReleaseInstanceLock();

}  // namespace vs
