#include "shell/program_end.h"

#include "feed/fetch/temp_registry.h"
#include "platform/cursor.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace vs {

namespace {

void closeEveryWindow()
{
    // Guarded pointers: closing one window may delete another.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        windows << w;
    for (const QPointer<QWidget>& w : windows) {
        if (!w)
            continue;
        for (QTimer* t : w->findChildren<QTimer*>())
            t->stop();
        w->close();
    }
}

}  // namespace

void ProgramEnd::hideCursor()
{
    if (cursorHidden_)
        return;
    cursor_.show(false);
    cursorHidden_ = true;
}

void ProgramEnd::showCursor()
{
    if (!cursorHidden_)
        return;
    cursor_.show(true);
    cursorHidden_ = false;
}

void ProgramEnd::end()
{
    if (ended_)
        return;
    // Set first: closing the main window comes back here through its unload.
    ended_ = true;
    showCursor();
    closeEveryWindow();
    RemoveTrackedTempFiles();
    QCoreApplication::exit(0);
}

}  // namespace vs
