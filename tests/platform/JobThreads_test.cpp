// Jobs run on threads that are kept for the next job: one after another they share one
// thread, at the same time each has its own, an idle thread ends after its limit, and the
// owner waits for a job that still runs; no job is lost to a thread that leaves.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <set>
#include <thread>

#include "platform/JobThreads.h"
#include "support/WaitFor.h"

namespace {

using namespace std::chrono_literals;

TEST(JobThreads, JobsOneAfterAnotherShareOneThread) {
    JobThreads threads(10s);
    std::set<std::thread::id> seen;
    for (int i = 0; i < 20; ++i) {
        std::promise<std::thread::id> ran;
        std::future<std::thread::id> id = ran.get_future();
        ASSERT_TRUE(threads.Run([&] { ran.set_value(std::this_thread::get_id()); }));
        seen.insert(id.get());
        ASSERT_TRUE(WaitFor([&] { return threads.IdleCount() == 1; }));
    }
    EXPECT_EQ(seen.size(), 1U);
    EXPECT_EQ(threads.ThreadCount(), 1);
    EXPECT_EQ(seen.count(std::this_thread::get_id()), 0U);
}

TEST(JobThreads, JobsAtTheSameTimeNeverWaitForEachOther) {
    JobThreads threads(10s);
    constexpr int kJobs = 8;
    std::atomic<int> waiting{0};
    std::mutex mutex;
    std::set<std::thread::id> seen;
    for (int i = 0; i < kJobs; ++i) {
        ASSERT_TRUE(threads.Run([&] {
            {
                const std::lock_guard lock(mutex);
                seen.insert(std::this_thread::get_id());
            }
            ++waiting;
            // Each job ends only once all have started: with a shared thread this never ends.
            WaitFor([&] { return waiting.load() == kJobs; });
        }));
    }
    ASSERT_TRUE(WaitFor([&] { return waiting.load() == kJobs; }));
    EXPECT_EQ(threads.ThreadCount(), kJobs);
    const std::lock_guard lock(mutex);
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kJobs));
}

TEST(JobThreads, AnIdleThreadEndsAfterItsLimit) {
    JobThreads threads(50ms);
    std::promise<void> ran;
    ASSERT_TRUE(threads.Run([&] { ran.set_value(); }));
    ran.get_future().wait();
    EXPECT_TRUE(WaitFor([&] { return threads.ThreadCount() == 0; }));
    // A job after that starts a thread again.
    std::promise<void> again;
    ASSERT_TRUE(threads.Run([&] { again.set_value(); }));
    EXPECT_EQ(again.get_future().wait_for(10s), std::future_status::ready);
}

TEST(JobThreads, TheOwnerWaitsForARunningJob) {
    std::atomic<bool> ended{false};
    {
        JobThreads threads(10s);
        std::promise<void> started;
        ASSERT_TRUE(threads.Run([&] {
            started.set_value();
            std::this_thread::sleep_for(100ms);
            ended = true;
        }));
        started.get_future().wait();
    }
    EXPECT_TRUE(ended.load());
}

// Threads whose idle limit runs out while jobs are handed to them: each job runs once, none is
// lost with a thread that leaves.
TEST(JobThreads, NoJobIsLostToAThreadThatLeaves) {
    JobThreads threads(1ms);
    constexpr int kJobs = 2000;
    std::atomic<int> ran{0};
    for (int i = 0; i < kJobs; ++i) {
        ASSERT_TRUE(threads.Run([&] { ++ran; }));
        if (i % 7 == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(900 + i % 300));
    }
    EXPECT_TRUE(WaitFor([&] { return ran.load() == kJobs; }));
    EXPECT_TRUE(WaitFor([&] { return threads.ThreadCount() == 0; }));
    EXPECT_EQ(ran.load(), kJobs);
}

}  // namespace
