#pragma once

// Process-end hooks for death tests: what they saw is written to a file the
// parent reads, with async-signal-safe calls only.
#include "platform/process_end.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace vs::test {

inline char g_logPath[512];
inline std::atomic<int> g_busy{0};
inline std::atomic<bool> g_urgentRan{false};

inline void note(const char* text) noexcept
{
    const int fd = ::open(g_logPath, O_WRONLY | O_APPEND | O_CREAT, 0600);
    if (fd < 0)
        return;
    [[maybe_unused]] const ssize_t n = ::write(fd, text, std::strlen(text));
    ::close(fd);
}

inline void urgent() noexcept
{
    g_urgentRan = true;
    note("urgent ");
}
inline int busy() noexcept { return g_busy.load(); }
inline void cleanup() noexcept { note(g_busy.load() == 0 ? "cleanup-after-owners " : "cleanup-while-busy "); }

inline QByteArray logOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

inline void setLog(const QString& path)
{
    std::strncpy(g_logPath, QFile::encodeName(path).constData(), sizeof g_logPath - 1);
}

// A worker that holds its file until it is told to stop, as a download does
// until it is cut short, and lets go lettingGoMs later.
inline void startOwner(int lettingGoMs)
{
    g_busy = 1;
    std::thread([lettingGoMs] {
        while (!g_urgentRan)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(lettingGoMs));
        g_busy = 0;
    }).detach();
}

// Log, no core file, and the hooks with this bound on the wait for owners.
inline void installLoggingHooks(const QString& log, int ownersWaitMs)
{
    setLog(log);
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
    InstallProcessEndHooks({&urgent, &busy, &cleanup}, ownersWaitMs);
}

// A fresh folder for the log; death tests run fast, forking without a new
// program, so the child writes where the parent looks.
class EndLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "fast");
        ASSERT_TRUE(dir_.isValid());
        log_ = dir_.filePath("log");
    }
    QTemporaryDir dir_;
    QString log_;
};

// The same, one case of a table each.
template <class Case>
class EndLogCaseTest : public EndLogTest, public ::testing::WithParamInterface<Case> {};

}  // namespace vs::test
