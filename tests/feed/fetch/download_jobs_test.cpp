#include "event_wait.h"
#include "test_platform.h"
#include "timing.h"

#include "feed/fetch/download.h"
#include "feed/fetch/download_jobs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace vs {
namespace {

// A job that will not stop when told (a decode past its last read) must not
// hold the end: the owner goes after its grace, the job finishes alone and
// reports nothing. One that stops when told is joined.
TEST(DownloadJobs, AJobStuckPastTheGraceIsLeftBehindNotJoined)
{
    test::NoFetcher fetcher;
    auto started = std::make_shared<std::atomic<bool>>(false);
    auto finished = std::make_shared<std::atomic<bool>>(false);
    bool reported = false;
    auto jobs = std::make_unique<DownloadJobs>(fetcher, DownloadWorkers{});
    jobs->submit(
        [started, finished](Fetcher&) {
            *started = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(DownloadJobs::kWorkerGraceMs + 1500));
            *finished = true;
        },
        [&reported] { reported = true; });
    ASSERT_TRUE(test::RunEventsUntil([&] { return started->load(); }, 5000));

    QElapsedTimer t;
    t.start();
    jobs.reset();
    EXPECT_TRUE(test::WithinMs("end with a stuck job", t.elapsed(), DownloadJobs::kWorkerGraceMs + 500));
    EXPECT_FALSE(finished->load());
    EXPECT_EQ(DownloadJobs::AbandonedWorkerCount(), 1);
    EXPECT_TRUE(test::RunEventsUntil([&] { return DownloadJobs::AbandonedWorkerCount() == 0; }, 5000));
    EXPECT_TRUE(finished->load());
    EXPECT_FALSE(reported);

    // Cut short as a transfer is: joined, nothing left behind.
    jobs = std::make_unique<DownloadJobs>(fetcher, DownloadWorkers{});
    started->store(false);
    jobs->submit(
        [started](Fetcher&) {
            *started = true;
            while (!CancelRequested())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        },
        [] {});
    ASSERT_TRUE(test::RunEventsUntil([&] { return started->load(); }, 5000));
    t.restart();
    jobs.reset();
    EXPECT_TRUE(test::WithinMs("end with a job that stops when told", t.elapsed(), 500));
    EXPECT_EQ(DownloadJobs::AbandonedWorkerCount(), 0);
}

// A reading job hands its result over in parts as it goes: they come in the
// order sent and before the job's end, and a cancel drops what comes after it.
TEST(DownloadJobs, PartsComeInOrderBeforeTheEndAndNoneAfterACancel)
{
    test::NoFetcher fetcher;
    DownloadJobs jobs(fetcher, DownloadWorkers{});
    std::vector<int> parts;
    bool ended = false;
    jobs.submitReporting(
        [&parts](Fetcher&, const DownloadJobs::Report& report) {
            for (int i = 1; i <= 3; ++i)
                report([&parts, i] { parts.push_back(i); });
        },
        [&] { ended = true; parts.push_back(0); });
    ASSERT_TRUE(test::RunEventsUntil([&] { return ended; }, 5000));
    EXPECT_EQ(parts, (std::vector<int>{1, 2, 3, 0}));

    parts.clear();
    ended = false;
    auto returned = std::make_shared<std::atomic<bool>>(false);
    jobs.submitReporting(
        [&parts, returned](Fetcher&, const DownloadJobs::Report& report) {
            report([&parts] { parts.push_back(1); });
            while (!CancelRequested())
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            report([&parts] { parts.push_back(2); });
            *returned = true;
        },
        [&] { ended = true; });
    ASSERT_TRUE(test::RunEventsUntil([&] { return !parts.empty(); }, 5000));
    jobs.cancelAll();
    ASSERT_TRUE(test::RunEventsUntil([&] { return returned->load(); }, 5000));
    // What the worker posted before it returned has had its chance to run.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(parts, std::vector<int>{1});
    EXPECT_FALSE(ended);
}

}  // namespace
}  // namespace vs
