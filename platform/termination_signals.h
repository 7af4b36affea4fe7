#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace vs {

// How long a signal may wait for the event loop.
struct TerminationDeadline {
    // Long enough for a normal end and a window step of a second or two;
    // with the wait below, the process is gone within 3 s of the signal,
    // which is all a screen-saver host gives it.
    int deadlineMs = 2000;
    // The owners were cut short when the signal came; this only catches one
    // that is finishing its file right now.
    int ownersWaitMs = 500;
};

// Ends the run on SIGTERM (how a screen-saver host stops its saver), SIGINT,
// SIGHUP and SIGQUIT the way every other exit does. The handler only calls `urgent`
// (which must be async-signal-safe, e.g. cutting downloads short) and writes
// one byte to a pipe; the event loop reads it and calls `end`, so the end
// runs where ending is safe. Once the event loop is about to return, nobody
// reads the pipe: the signals go back to the process end (its hooks, then
// their default effect), so a second signal ends the process at once.
//
// A window thread stuck in a long step never reads the pipe, so a watcher
// thread notices the signal too. While this object lives, the first signal
// gives the run until deadlineMs after it; past that the watcher runs the
// process end's hooks (owners waited for at most ownersWaitMs) and the
// signal ends the process with its usual status. One object at a time.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    using UrgentHook = void (*)() noexcept;
    explicit TerminationSignals(std::function<void()> end, UrgentHook urgent = nullptr,
                                QObject* parent = nullptr, TerminationDeadline deadline = {});
    ~TerminationSignals() override;

    // False when the pipe or the handlers could not be set up.
    bool isActive() const { return notifier_ != nullptr; }

private:
    void readSignal();
    void handBack();

    std::function<void()> end_;
    QSocketNotifier* notifier_ = nullptr;
    bool handedBack_ = false;
};

}  // namespace vs
