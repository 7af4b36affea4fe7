#include "platform/termination_signals.h"

#include "platform/process_end.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <iterator>
#include <pthread.h>
#include <semaphore.h>
#include <unistd.h>

namespace vs {

namespace {

// The handler touches these, the lock-free atomics and the semaphore below.
volatile sig_atomic_t g_writeFd = -1;
TerminationSignals::UrgentHook volatile g_urgent = nullptr;
int g_readFd = -1;

// A closed terminal (SIGHUP) and SIGQUIT end a run as SIGTERM does.
constexpr int kRoutedSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
struct sigaction g_previous[std::size(kRoutedSignals)];

// The route's state, shared by the handler, the watcher and the route: a
// positive value is the first signal, still waiting for the event loop.
constexpr int kIdle = -1;
constexpr int kArmed = 0;
constexpr int kEnding = -2;
std::atomic<int> g_state{kIdle};
std::atomic<long long> g_signalledAtMs{0};
std::atomic<int> g_deadlineMs{0};
std::atomic<int> g_ownersWaitMs{0};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<long long>::is_always_lock_free,
              "the handler may only touch lock-free atomics");

sem_t g_wake;
std::atomic<bool> g_watching{false};
// A forked child has the flag but not the thread.
pid_t g_watcherPid = 0;

long long monotonicMs() noexcept
{
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

void noteFirstSignal(int signalNumber) noexcept
{
    if (g_state.load() != kArmed)
        return;
    // The time before the state: the watcher reads it once it sees the state.
    g_signalledAtMs.store(monotonicMs());
    int armed = kArmed;
    g_state.compare_exchange_strong(armed, signalNumber);
}

// Blocks on the semaphore between signals, so it costs nothing while the
// run goes on; the deadline is read again on every wake, since a new route
// may have come with a new signal meanwhile.
void* watch(void*)
{
    for (;;) {
        while (::sem_wait(&g_wake) != 0) {
        }
        for (int signalled = g_state.load(); signalled > 0; signalled = g_state.load()) {
            const long long deadline = g_signalledAtMs.load() + g_deadlineMs.load();
            if (monotonicMs() >= deadline) {
                if (g_state.compare_exchange_strong(signalled, kEnding))
                    EndProcessWithSignal(signalled, g_ownersWaitMs.load());
                continue;
            }
            const timespec at{time_t(deadline / 1000), long(deadline % 1000) * 1000000};
            ::sem_clockwait(&g_wake, CLOCK_MONOTONIC, &at);
        }
    }
    return nullptr;
}

bool startWatcher()
{
    if (g_watcherPid == ::getpid())
        return true;
    if (::sem_init(&g_wake, 0, 0) != 0)
        return false;
    // Every signal blocked in the watcher: the handler never runs on it.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    pthread_t thread;
    const bool started = ::pthread_create(&thread, nullptr, watch, nullptr) == 0;
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (!started)
        return false;
    ::pthread_detach(thread);
    g_watcherPid = ::getpid();
    g_watching = true;
    return true;
}

void onSignal(int signalNumber)
{
    const int saved = errno;
    if (TerminationSignals::UrgentHook urgent = g_urgent)
        urgent();
    noteFirstSignal(signalNumber);
    if (g_watching.load())
        ::sem_post(&g_wake);
    const char byte = 1;
    // A full pipe already holds a pending end; the byte may be dropped.
    [[maybe_unused]] const ssize_t n = ::write(g_writeFd, &byte, 1);
    errno = saved;
}

bool openPipe()
{
    if (g_readFd >= 0)
        return true;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    g_readFd = fds[0];
    g_writeFd = fds[1];
    return true;
}

bool installHandler(int signalNumber, struct sigaction* previous)
{
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Restarted calls: a download in progress is not cut short by the signal.
    action.sa_flags = SA_RESTART;
    return ::sigaction(signalNumber, &action, previous) == 0;
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void()> end, UrgentHook urgent, QObject* parent,
                                       TerminationDeadline deadline)
    : QObject(parent), end_(std::move(end))
{
    g_urgent = urgent;
    if (!openPipe() || !startWatcher())
        return;
    g_deadlineMs = deadline.deadlineMs;
    g_ownersWaitMs = deadline.ownersWaitMs;
    g_state = kArmed;
    notifier_ = new QSocketNotifier(g_readFd, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::readSignal);
    for (size_t i = 0; i < std::size(kRoutedSignals); ++i) {
        if (!installHandler(kRoutedSignals[i], &g_previous[i])) {
            delete notifier_;
            notifier_ = nullptr;
        }
    }
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &TerminationSignals::handBack);
}

TerminationSignals::~TerminationSignals()
{
    handBack();
    // The route is gone, so is its deadline; an end the watcher has begun
    // goes on.
    int state = g_state.load();
    while (state != kEnding && !g_state.compare_exchange_weak(state, kIdle)) {
    }
}

void TerminationSignals::handBack()
{
    if (handedBack_)
        return;
    handedBack_ = true;
    // A signal that had its default action before goes to the process end,
    // which removes the temporary files before the default effect; one that
    // someone else handled goes back to them.
    for (size_t i = 0; i < std::size(kRoutedSignals); ++i) {
        if (g_previous[i].sa_handler == SIG_DFL && !(g_previous[i].sa_flags & SA_SIGINFO))
            HandSignalToProcessEnd(kRoutedSignals[i]);
        else
            ::sigaction(kRoutedSignals[i], &g_previous[i], nullptr);
    }
}

void TerminationSignals::readSignal()
{
    char buffer[64];
    while (::read(g_readFd, buffer, sizeof buffer) > 0) {
    }
    if (end_)
        end_();
}

}  // namespace vs
