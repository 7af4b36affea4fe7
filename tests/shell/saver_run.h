#pragma once

#include "test_platform.h"

#include "display/main_frm.h"
#include "feed/saver_state.h"
#include "shell/saver_session.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <memory>

namespace vs::test {

// One saver run on test parts: a held clock, a counted fake cursor, a
// recording browser and monitors given as rectangles.
struct SaverRun : TestPlatform {
    explicit SaverRun(RunMode mode = RunMode::FullScreen, QList<QRect> monitors = {QRect(0, 0, 1280, 800)})
        : TestPlatform(std::move(monitors))
    {
        state.Mode = mode;
        session = std::make_unique<SaverSession>(state, platform);
        if (mode == RunMode::FullScreen) {
            session->startFullScreen();
        } else {
            // The host's window is not there offscreen; the preview shows on its own.
            MainFrm& w = session->mainFrm();
            w.setGeometry(0, 0, 640, 480);
            w.show();
        }
    }

    ~SaverRun()
    {
        session.reset();
        // An end told the event loops to leave; one pass of the main loop
        // takes that back, so the next run's loops run again.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QApplication::exec();
    }

    MainFrm& main() { return session->mainFrm(); }
    bool ended() const { return session->hasEnded(); }

    // Runs the application's loop, as the program does, until the run ended
    // (its end leaves the loop) or timeoutMs passed; whether it ended.
    bool runUntilEnded(int timeoutMs = 10000)
    {
        if (ended())
            return true;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, qApp, &QCoreApplication::quit);
        guard.start(timeoutMs);
        QApplication::exec();
        return ended();
    }

    SaverState state;
    std::unique_ptr<SaverSession> session;
};

inline void releaseKey(QWidget& w, int qtKey)
{
    QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier);
    QApplication::sendEvent(&w, &release);
}

inline void pressKey(QWidget& w, int qtKey)
{
    QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier);
    QApplication::sendEvent(&w, &press);
}

// A pointer move at p (window coordinates, pixels) delivered as the window
// system does: to the widget under the pointer, which may pass it on.
inline void movePointer(QWidget& window, QPoint p)
{
    QWidget* target = window.childAt(p);
    if (!target)
        target = &window;
    const QPointF local = target->mapFrom(&window, QPointF(p));
    QMouseEvent move(QEvent::MouseMove, local, window.mapToGlobal(QPointF(p)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
}

}  // namespace vs::test
