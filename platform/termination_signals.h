#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace vs {

// Ends the run on SIGTERM (how a screen-saver host stops its saver), SIGINT,
// SIGHUP and SIGQUIT the way every other exit does. The handler only calls `urgent`
// (which must be async-signal-safe, e.g. cutting downloads short) and writes
// one byte to a pipe; the event loop reads it and calls `end`, so the end
// runs where ending is safe. Once the event loop is about to return, nobody
// reads the pipe: the signals go back to the process end (its hooks, then
// their default effect), so a second signal ends the process at once.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    using UrgentHook = void (*)() noexcept;
    explicit TerminationSignals(std::function<void()> end, UrgentHook urgent = nullptr,
                                QObject* parent = nullptr);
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
