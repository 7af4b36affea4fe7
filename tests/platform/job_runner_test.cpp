#include "event_wait.h"
#include "test_platform.h"
#include "timing.h"

#include "platform/job_runner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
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
TEST(JobRunner, AJobStuckPastTheGraceIsLeftBehindNotJoined)
{
    auto started = std::make_shared<std::atomic<bool>>(false);
    auto finished = std::make_shared<std::atomic<bool>>(false);
    bool reported = false;
    auto jobs = std::make_unique<JobRunner>();
    jobs->submit(
        [started, finished] {
            *started = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(JobRunner::kWorkerGraceMs + 1500));
            *finished = true;
        },
        [&reported] { reported = true; });
    ASSERT_TRUE(test::RunEventsUntil([&] { return started->load(); }, 5000));

    QElapsedTimer t;
    t.start();
    jobs.reset();
    EXPECT_TRUE(test::WithinMs("end with a stuck job", t.elapsed(), JobRunner::kWorkerGraceMs + 500));
    EXPECT_FALSE(finished->load());
    EXPECT_EQ(JobRunner::AbandonedWorkerCount(), 1);
    EXPECT_TRUE(test::RunEventsUntil([&] { return JobRunner::AbandonedWorkerCount() == 0; }, 5000));
    EXPECT_TRUE(finished->load());
    EXPECT_FALSE(reported);

    // Cut short as a transfer is: joined, nothing left behind.
    jobs = std::make_unique<JobRunner>();
    started->store(false);
    jobs->submit(
        [started] {
            *started = true;
            while (!CancelRequested())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        },
        [] {});
    ASSERT_TRUE(test::RunEventsUntil([&] { return started->load(); }, 5000));
    t.restart();
    jobs.reset();
    EXPECT_TRUE(test::WithinMs("end with a job that stops when told", t.elapsed(), 500));
    EXPECT_EQ(JobRunner::AbandonedWorkerCount(), 0);
}

// A reading job hands its result over in parts as it goes: they come in the
// order sent and before the job's end, and a cancel drops what comes after it.
TEST(JobRunner, PartsComeInOrderBeforeTheEndAndNoneAfterACancel)
{
    JobRunner jobs;
    std::vector<int> parts;
    bool ended = false;
    jobs.submitReporting(
        [&parts](const JobRunner::Report& report) {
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
        [&parts, returned](const JobRunner::Report& report) {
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

// A job returns its result; the owner's thread gets it, and no result of a
// job cancelled before it ended.
TEST(JobRunner, AResultComesBackOnTheOwnersThreadAndNoneAfterACancel)
{
    JobRunner jobs(2);
    std::vector<int> results;
    const QThread* doneOn = nullptr;
    jobs.run<int>([] { return 6 * 7; },
                  [&](int&& result) {
                      results.push_back(result);
                      doneOn = QThread::currentThread();
                  });
    ASSERT_TRUE(test::RunEventsUntil([&] { return !results.empty(); }, 5000));
    EXPECT_EQ(results, std::vector<int>{42});
    EXPECT_EQ(doneOn, QCoreApplication::instance()->thread());

    auto started = std::make_shared<std::atomic<bool>>(false);
    auto returned = std::make_shared<std::atomic<bool>>(false);
    jobs.run<int>(
        [started, returned] {
            *started = true;
            while (!CancelRequested())
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            *returned = true;
            return 1;
        },
        [&](int&& result) { results.push_back(result); });
    ASSERT_TRUE(test::RunEventsUntil([&] { return started->load(); }, 5000));
    jobs.cancelAll();
    ASSERT_TRUE(test::RunEventsUntil([&] { return returned->load(); }, 5000));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(results, std::vector<int>{42});
}

// Kinds of jobs share the workers and are cut short apart: a group's cancel
// stops its running job and drops its waiting ones, and the other group's
// jobs go on and report.
TEST(JobRunner, ACancelledGroupLeavesTheOthersJobsAlone)
{
    JobRunner jobs(2);
    const JobRunner::Group a = jobs.newGroup(), b = jobs.newGroup();
    std::vector<int> results;
    auto aStarted = std::make_shared<std::atomic<bool>>(false);
    auto aStopped = std::make_shared<std::atomic<bool>>(false);
    jobs.run<int>(
        [aStarted, aStopped] {
            *aStarted = true;
            while (!CancelRequested())
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            *aStopped = true;
            return 1;
        },
        [&](int&& r) { results.push_back(r); }, a);
    ASSERT_TRUE(test::RunEventsUntil([&] { return aStarted->load(); }, 5000));
    auto bGo = std::make_shared<std::atomic<bool>>(false);
    jobs.run<int>(
        [bGo] {
            while (!bGo->load() && !CancelRequested())
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return CancelRequested() ? -2 : 2;
        },
        [&](int&& r) { results.push_back(r); }, b);
    jobs.run<int>([] { return 3; }, [&](int&& r) { results.push_back(r); }, a);  // waits: both workers busy
    jobs.cancel(a);
    ASSERT_TRUE(test::RunEventsUntil([&] { return aStopped->load(); }, 5000));
    bGo->store(true);
    ASSERT_TRUE(test::RunEventsUntil([&] { return !results.empty(); }, 5000));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(results, std::vector<int>{2});
    jobs.run<int>([] { return 4; }, [&](int&& r) { results.push_back(r); }, a);
    ASSERT_TRUE(test::RunEventsUntil([&] { return results.size() == 2; }, 5000));
    EXPECT_EQ(results, (std::vector<int>{2, 4})) << "a group goes on after its cancel";
}

}  // namespace
}  // namespace vs
