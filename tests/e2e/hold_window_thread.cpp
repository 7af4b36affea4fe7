// Preloaded into the real saver by tests that need its window thread stuck,
// as a step that never returns would leave it, with no hook in the program.
// Once the file named by VS_HOLD_WINDOW_TRIGGER exists, the window thread's
// next wait for events sleeps VS_HOLD_WINDOW_MS (ten minutes when unset),
// signals or not, and "<trigger>.held" tells the test it has begun. Every
// event loop waits in poll() (GLib) or ppoll() (Qt's own), so both are held.
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string>
#include <unistd.h>

namespace {

// The window thread only reads and writes it.
bool g_held = false;

void holdOnce()
{
    if (g_held || ::gettid() != ::getpid())
        return;
    const char* trigger = std::getenv("VS_HOLD_WINDOW_TRIGGER");
    if (!trigger || ::access(trigger, F_OK) != 0)
        return;
    g_held = true;
    const char* holdMs = std::getenv("VS_HOLD_WINDOW_MS");
    const long ms = holdMs ? std::atol(holdMs) : 600'000;
    timespec until{};
    ::clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_sec += ms / 1000 + (until.tv_nsec + (ms % 1000) * 1'000'000) / 1'000'000'000;
    until.tv_nsec = (until.tv_nsec + (ms % 1000) * 1'000'000) % 1'000'000'000;
    const int fd = ::open((std::string(trigger) + ".held").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
    // A signal's handler runs and the sleep goes on, as a busy step would.
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

template <class Function>
Function next(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int poll(pollfd* fds, nfds_t count, int timeoutMs)
{
    holdOnce();
    static const auto real = next<int (*)(pollfd*, nfds_t, int)>("poll");
    return real(fds, count, timeoutMs);
}

int ppoll(pollfd* fds, nfds_t count, const timespec* timeout, const sigset_t* mask)
{
    holdOnce();
    static const auto real = next<int (*)(pollfd*, nfds_t, const timespec*, const sigset_t*)>("ppoll");
    return real(fds, count, timeout, mask);
}

// What callers built with _FORTIFY_SOURCE call instead.
int __poll_chk(pollfd* fds, nfds_t count, int timeoutMs, size_t)
{
    return poll(fds, count, timeoutMs);
}

int __ppoll_chk(pollfd* fds, nfds_t count, const timespec* timeout, const sigset_t* mask, size_t)
{
    return ppoll(fds, count, timeout, mask);
}

}  // extern "C"
