#include "platform/process_end.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <pthread.h>
#include <unistd.h>

namespace vs {

namespace {

ProcessEndHooks g_hooks;
int g_busyWaitMs = 0;
std::atomic<bool> g_installed{false};
// Set once the hooks are written: a thread that runs them (a signal watcher
// started before they were installed) sees them whole or not at all.
std::atomic<bool> g_published{false};

// Signals whose default action ends the process; SIGKILL cannot be caught.
// Those that a running session routes to its own end already have that
// handler, which is kept.
constexpr int kEndingSignals[] = {
    SIGTERM, SIGINT,  SIGHUP,  SIGQUIT, SIGSEGV,  SIGBUS,    SIGFPE,  SIGILL,    SIGABRT,
    SIGTRAP, SIGSYS,  SIGALRM, SIGUSR1, SIGUSR2,  SIGPIPE,   SIGXCPU, SIGXFSZ,   SIGVTALRM,
    SIGPROF, SIGPOLL, SIGPWR,  SIGSTKFLT,
};

long long monotonicMs() noexcept
{
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

void atExit() { RunProcessEndHooks(); }

void onEndingSignal(int signalNumber)
{
    const int saved = errno;
    RunProcessEndHooks();
    errno = saved;
    // The handler was reset to the default on entry and the signal is not
    // blocked (SA_RESETHAND, SA_NODEFER): this ends the process as the
    // signal would have, core file and all.
    ::raise(signalNumber);
}

// A stack overflow on the installing thread (the main one) still reaches the
// handler: it runs on a stack of its own.
alignas(16) char g_signalStack[64 * 1024];

void setEndingHandler(int signalNumber)
{
    struct sigaction action {};
    action.sa_handler = onEndingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER | SA_RESTART | SA_ONSTACK;
    ::sigaction(signalNumber, &action, nullptr);
}

void installSignal(int signalNumber)
{
    struct sigaction current {};
    if (::sigaction(signalNumber, nullptr, &current) != 0 || current.sa_handler != SIG_DFL
        || (current.sa_flags & SA_SIGINFO))
        return;
    setEndingHandler(signalNumber);
}

// The wait for owners is the installed bound, or less when a later end has
// less time left.
void runHooks(int busyWaitCapMs) noexcept
{
    if (!g_published.load(std::memory_order_acquire))
        return;
    if (g_hooks.urgent)
        g_hooks.urgent();
    // Pairs with the fence a file's creator takes between registering the
    // file and looking at the abort flag: either it sees the flag and creates
    // nothing, or the wait below sees its file.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (g_hooks.busy) {
        // Owners cut short delete their own files; waiting for them means no
        // file is created behind the cleanup's back.
        const int waitMs = busyWaitCapMs < g_busyWaitMs ? busyWaitCapMs : g_busyWaitMs;
        const long long deadline = monotonicMs() + waitMs;
        while (g_hooks.busy() > 0 && monotonicMs() < deadline) {
            const timespec pause{0, 5 * 1000 * 1000};
            ::nanosleep(&pause, nullptr);
        }
    }
    if (g_hooks.cleanup)
        g_hooks.cleanup();
}

}  // namespace

void RunProcessEndHooks() noexcept { runHooks(INT_MAX); }

void EndProcessWithSignal(int signalNumber, int busyWaitCapMs) noexcept
{
    runHooks(busyWaitCapMs);
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signalNumber, &action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signalNumber);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signalNumber);
    // Only a signal whose default is to carry on gets here.
    ::_exit(128 + signalNumber);
}

void HandSignalToProcessEnd(int signalNumber)
{
    if (g_installed.load()) {
        setEndingHandler(signalNumber);
        return;
    }
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signalNumber, &action, nullptr);
}

bool InstallProcessEndHooks(const ProcessEndHooks& hooks, int busyWaitMs)
{
    if (g_installed.exchange(true))
        return false;
    g_hooks = hooks;
    g_busyWaitMs = busyWaitMs;
    g_published.store(true, std::memory_order_release);
    const bool registered = std::atexit(atExit) == 0 && std::at_quick_exit(atExit) == 0;
    stack_t stack{};
    stack.ss_sp = g_signalStack;
    stack.ss_size = sizeof g_signalStack;
    ::sigaltstack(&stack, nullptr);
    for (int signalNumber : kEndingSignals)
        installSignal(signalNumber);
    return registered;
}

}  // namespace vs
