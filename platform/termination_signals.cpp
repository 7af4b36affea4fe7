#include "platform/termination_signals.h"

#include "platform/process_end.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>

namespace vs {

namespace {

// The write end and the urgent hook are all the handler touches.
volatile sig_atomic_t g_writeFd = -1;
TerminationSignals::UrgentHook volatile g_urgent = nullptr;
int g_readFd = -1;

// A closed terminal (SIGHUP) and SIGQUIT end a run as SIGTERM does.
constexpr int kRoutedSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
struct sigaction g_previous[std::size(kRoutedSignals)];

void onSignal(int)
{
    const int saved = errno;
    if (TerminationSignals::UrgentHook urgent = g_urgent)
        urgent();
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

TerminationSignals::TerminationSignals(std::function<void()> end, UrgentHook urgent, QObject* parent)
    : QObject(parent), end_(std::move(end))
{
    g_urgent = urgent;
    if (!openPipe())
        return;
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

TerminationSignals::~TerminationSignals() { handBack(); }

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
