/*
 * Turns counted show and hide requests into at most one override cursor.
 */
#include "platform/cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace vs {

int Cursor::show(bool visible)
{
    count_ += visible ? 1 : -1;
    apply(count_ < 0);
    return count_;
}

void AppCursor::apply(bool hidden)
{
    // Qt stacks override cursors, so a second push would outlast the single restore.
    if (hidden == hidden_)
        return;
    hidden_ = hidden;
    if (hidden)
        QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
    else
        QGuiApplication::restoreOverrideCursor();
}

}  // namespace vs
