#pragma once

namespace vs {

// What the process does on its way out, whichever way that is: a return from
// main, exit() or quick_exit() called from anywhere (a library whose display
// connection broke calls exit() itself), or a signal that would end it
// without a handler of the program's own. Every hook must be
// async-signal-safe, since a signal handler may run them.
struct ProcessEndHooks {
    void (*urgent)() noexcept = nullptr;   // first: no new work, running work cut short
    int (*busy)() noexcept = nullptr;      // then waited for, up to a bound, until it is 0
    void (*cleanup)() noexcept = nullptr;  // last
};

// Once per process: later calls change nothing and return false. A signal
// whose action is not the default when this runs (ignored, or handled by a
// library) is left alone; the others get a handler that runs the hooks and
// then lets the signal take its default effect.
bool InstallProcessEndHooks(const ProcessEndHooks& hooks, int busyWaitMs = 3000);

// The hooks as every end runs them; they may run more than once.
void RunProcessEndHooks() noexcept;

// Runs the hooks, waiting for owners no longer than busyWaitCapMs (nor the
// installed bound), then ends the process as the signal's default action
// does, from any thread. For an end that cannot wait for the thread that
// would normally run it. Async-signal-safe.
[[noreturn]] void EndProcessWithSignal(int signalNumber, int busyWaitCapMs) noexcept;

// Gives a signal that a handler of the program's own had taken back to the
// process end: once the hooks are installed, it runs them and then takes its
// default effect; before, it simply has its default action.
void HandSignalToProcessEnd(int signalNumber);

}  // namespace vs
