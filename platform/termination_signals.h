#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace vs {

// Ends the run on SIGTERM (how a screen-saver host stops its saver), SIGINT,
// SIGHUP and SIGQUIT the way every other exit does. The handler only calls `urgent`
// (which must be async-signal-safe, e.g. cutting downloads short) and writes
// one byte to a pipe; the event loop reads it and calls `end`, so the end
// runs where ending is safe.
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

    std::function<void()> end_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace vs
