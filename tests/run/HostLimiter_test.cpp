/*
 * Drives one limiter from the test thread and from helper threads, and checks how many places of a
 * host are out at once and how far apart its starts lie. A place holds its slot until it is
 * released or goes out of scope, so the lifetime of each local place is part of what a test sets
 * up. Waits are checked from outside: a thread blocks in Take and writes an atomic on return, and
 * the test looks at that atomic before and after it frees a slot or raises a stop.
 */
#include "run/HostLimiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Holds every place it takes until the caller drops the vector. The empty stop token can never be
// stopped, so asking for more places than the host's limit would block here forever.
std::vector<HostLimiter::Place> TakeMany(HostLimiter& limiter, const std::string& host, int n) {
    std::vector<HostLimiter::Place> places;
    for (int i = 0; i < n; ++i)
        places.push_back(limiter.Take(host, {}));
    return places;
}

TEST(HostLimiter, AHostHasNoLimitUntilItsServerAsksToSlowDown) {
    HostLimiter limiter;
    const std::vector<HostLimiter::Place> places = TakeMany(limiter, "a.example", 40);
    for (const HostLimiter::Place& place : places)
        EXPECT_TRUE(place);
    EXPECT_EQ(limiter.Allowed("a.example"), std::nullopt);
}

TEST(HostLimiter, EachSlowDownHalvesTheHostsConnectionsNeverBelowOne) {
    HostLimiter limiter;
    {
        // The places must still be held when the slow-down comes, because the first limit is
        // worked out from the ten that are open. They go back at the end of the block.
        const std::vector<HostLimiter::Place> places = TakeMany(limiter, "a.example", 10);
        limiter.SlowDown("a.example");
    }
    // Ten open places halve to 5, then 5 / 2 gives 2 and 2 / 2 gives 1, where it stays. From the
    // second call on nothing is open, so the halving works on the limit already set.
    const int expected[] = {5, 2, 1, 1, 1};
    EXPECT_EQ(limiter.Allowed("a.example"), expected[0]);
    for (std::size_t i = 1; i < std::size(expected); ++i) {
        limiter.SlowDown("a.example");
        EXPECT_EQ(limiter.Allowed("a.example"), expected[i]);
    }
    // A host with nothing open when its server slows it down keeps one connection.
    limiter.SlowDown("b.example");
    EXPECT_EQ(limiter.Allowed("b.example"), 1);
    EXPECT_EQ(limiter.Allowed("c.example"), std::nullopt);
}

TEST(HostLimiter, APlaceBeyondTheLimitWaitsUntilOneIsGivenBack) {
    HostLimiter limiter;
    limiter.SlowDown("a.example");  // one connection
    HostLimiter::Place first = limiter.Take("a.example", {});
    HostLimiter::Place other = limiter.Take("b.example", {});  // other hosts are not held up
    EXPECT_TRUE(other);
    std::atomic<bool> taken{false};
    // Take blocks while first is held, so it runs on its own thread. The flag also records whether
    // the place it returned was a real one.
    std::thread waiter([&] {
        const HostLimiter::Place second = limiter.Take("a.example", {});
        taken.store(static_cast<bool>(second));
    });
    // Gives the waiter time to reach Take. If the thread starts late the flag is still false, so a
    // slow machine does not make the next check fail.
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(taken.load());
    first.Release();
    waiter.join();
    EXPECT_TRUE(taken.load());
}

TEST(HostLimiter, AStopEndsTheWaitWithoutAPlace) {
    HostLimiter limiter;
    limiter.SlowDown("a.example");
    // Held until the test ends, so no slot comes free and only the stop can end the waiter's Take.
    const HostLimiter::Place held = limiter.Take("a.example", {});
    std::stop_source stop;
    // -1 means Take has not returned, 0 that it came back with an empty place and 1 that it got a
    // real one.
    std::atomic<int> result{-1};
    std::thread waiter([&] { result.store(limiter.Take("a.example", stop.get_token()) ? 1 : 0); });
    std::this_thread::sleep_for(50ms);
    stop.request_stop();
    waiter.join();
    EXPECT_EQ(result.load(), 0);
}

// A place taken before the host was limited is still one of its transfers: the host waits
// for it as for any other.
TEST(HostLimiter, PlacesTakenBeforeASlowDownCountAgainstTheNewLimit) {
    HostLimiter limiter;
    // Not const, because the places are released one by one below.
    std::vector<HostLimiter::Place> early = TakeMany(limiter, "a.example", 4);
    limiter.SlowDown("a.example");  // two of the four
    ASSERT_EQ(limiter.Allowed("a.example"), 2);
    std::atomic<bool> taken{false};
    std::thread waiter([&] {
        const HostLimiter::Place place = limiter.Take("a.example", {});
        taken.store(static_cast<bool>(place));
    });
    // Two of four released leaves two open, which still fills the limit of 2. Only the third
    // release brings the count to one and lets the waiter in.
    early[0].Release();
    early[1].Release();
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(taken.load());  // still two in flight
    early[2].Release();
    waiter.join();
    EXPECT_TRUE(taken.load());
}

// Many threads at two hosts with a limit of three: never more than three places of a host
// are held at once, and every thread gets its places.
TEST(HostLimiter, ThreadsNeverHoldMoreThanTheLimitOfAHost) {
    HostLimiter limiter(HostLimits{.connections = 3});
    EXPECT_EQ(limiter.Allowed("a.example"), 3);
    // now counts the places held at this moment, most the highest value now has reached.
    struct Count {
        std::atomic<int> now{0};
        std::atomic<int> most{0};
    };
    Count counts[2];
    std::atomic<int> served{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 12; ++t) {
        threads.emplace_back([&, t] {
            // Even threads go to one host and odd ones to the other, so six threads compete for
            // three places at each.
            const int h = t % 2;
            const std::string host = h == 0 ? "a.example:80" : "b.example:80";
            for (int i = 0; i < 10; ++i) {
                const HostLimiter::Place place = limiter.Take(host, {});
                // A failed ASSERT leaves only this thread's lambda, not the test; the total of
                // served then falls short as well.
                ASSERT_TRUE(place);
                const int now = ++counts[h].now;
                int most = counts[h].most.load();
                // Raises the maximum without a lock. A failed exchange loads the current value
                // into most, so the loop ends as soon as another thread has stored one at least as
                // high.
                while (now > most && !counts[h].most.compare_exchange_weak(most, now)) {
                }
                std::this_thread::sleep_for(1ms);
                // Lowered while the place is still held, since place is destroyed only at the end
                // of the iteration. Lowering it later could count a slot that the next thread
                // already has.
                --counts[h].now;
                ++served;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // 12 threads with 10 rounds each.
    EXPECT_EQ(served.load(), 120);
    EXPECT_LE(counts[0].most.load(), 3);
    EXPECT_LE(counts[1].most.load(), 3);
}

// Starts one thread per place and returns the times at which Take came back. Each time is read
// before the mutex is locked, so waiting for the mutex does not distort it. The threads may append
// out of order, hence the sort before gaps are measured.
std::vector<std::chrono::steady_clock::time_point> StartsFromThreads(HostLimiter& limiter,
                                                                     const std::string& host,
                                                                     int threads) {
    std::mutex mutex;
    std::vector<std::chrono::steady_clock::time_point> starts;
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t) {
        running.emplace_back([&] {
            const HostLimiter::Place place = limiter.Take(host, {});
            const auto now = std::chrono::steady_clock::now();
            const std::lock_guard lock(mutex);
            starts.push_back(now);
        });
    }
    for (std::thread& thread : running)
        thread.join();
    std::sort(starts.begin(), starts.end());
    return starts;
}

// Expects ascending times, as StartsFromThreads returns them; with fewer than two there is no gap
// to check.
void ExpectGapsOfAtLeast(const std::vector<std::chrono::steady_clock::time_point>& starts,
                         std::chrono::milliseconds gap) {
    for (std::size_t i = 1; i < starts.size(); ++i)
        EXPECT_GE(starts[i] - starts[i - 1], gap) << i;
}

TEST(HostLimiter, StartsAtOneHostKeepTheGapWhileOtherHostsStartAtOnce) {
    HostLimiter limiter(HostLimits{.gapMs = 30});
    EXPECT_EQ(limiter.Allowed("a.example"), std::nullopt);  // no limit of transfers
    const auto begin = std::chrono::steady_clock::now();
    ExpectGapsOfAtLeast(StartsFromThreads(limiter, "a.example", 6), 30ms);
    // Six starts have five gaps between them: 5 * 30 ms = 150 ms.
    EXPECT_GE(std::chrono::steady_clock::now() - begin, 150ms);
    // The first start at another host does not wait for a.example.
    const auto other = std::chrono::steady_clock::now();
    EXPECT_TRUE(limiter.Take("b.example", {}));
    // Below the 30 ms gap, so a start that had waited out a whole gap would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - other, 25ms);
}

// expected is the larger of the two gaps.
struct GapCase {
    const char* label;
    int projectGapMs;
    int raisedMs;
    std::chrono::milliseconds expected;
};

// Each case gets its own limiter, so a raised gap does not carry over to the next one.
class RaisedGap : public ::testing::TestWithParam<GapCase> {};

// A host's own gap (a robots Crawl-delay) counts when it is longer than the project's.
TEST_P(RaisedGap, TheLongerOfTheProjectsGapAndTheHostsOwnHolds) {
    HostLimiter limiter(HostLimits{.gapMs = GetParam().projectGapMs});
    limiter.RaiseGap("a.example", GetParam().raisedMs);
    ExpectGapsOfAtLeast(StartsFromThreads(limiter, "a.example", 3), GetParam().expected);
    // Other hosts keep the project's gap.
    ExpectGapsOfAtLeast(StartsFromThreads(limiter, "b.example", 2),
                        std::chrono::milliseconds(GetParam().projectGapMs));
}

INSTANTIATE_TEST_SUITE_P(Gaps, RaisedGap,
                         ::testing::Values(GapCase{"HostLonger", 10, 50, 50ms},
                                           GapCase{"ProjectLonger", 40, 5, 40ms},
                                           GapCase{"NoProjectGap", 0, 40, 40ms}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(HostLimiter, AStopEndsTheWaitForTheNextStart) {
    // With a gap of a minute, the second Take cannot return within the test's one second unless
    // the stop wakes it.
    HostLimiter limiter(HostLimits{.gapMs = 60000});
    const HostLimiter::Place first = limiter.Take("a.example", {});
    std::stop_source stop;
    std::atomic<int> result{-1};
    std::thread waiter([&] { result.store(limiter.Take("a.example", stop.get_token()) ? 1 : 0); });
    std::this_thread::sleep_for(50ms);
    const auto stopped = std::chrono::steady_clock::now();
    stop.request_stop();
    waiter.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, 1s);
}

// A long wait is told once, without the limiter's lock (the notice may take a place at
// another host), and the wait goes on to its place.
TEST(HostLimiter, ALongWaitIsToldOnceAndGoesOn) {
    HostLimiter limiter(HostLimits{.connections = 1});
    HostLimiter::Place held = limiter.Take("a.example", {});
    std::atomic<int> notices{0};
    std::atomic<bool> taken{false};
    std::thread waiter([&] {
        const HostLimiter::Place place = limiter.Take("a.example", {}, 20ms, [&] {
            // Would deadlock if the notice ran under a lock that Take needs. The temporary place
            // is given back at the end of the statement.
            EXPECT_TRUE(limiter.Take("b.example", {}));
            ++notices;
        });
        taken.store(static_cast<bool>(place));
    });
    // Over seven times the 20 ms after which the notice is due, so a notice that repeated would be
    // counted more than once.
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(notices.load(), 1);
    EXPECT_FALSE(taken.load());
    held.Release();
    waiter.join();
    EXPECT_TRUE(taken.load());
    EXPECT_EQ(notices.load(), 1);
    // A place had at once is not told about.
    EXPECT_TRUE(limiter.Take("a.example", {}, 0ms, [&] { ++notices; }));
    // Both earlier places are back by now, so the Take had a free slot and gave no notice even
    // with a threshold of 0 ms.
    EXPECT_EQ(notices.load(), 1);
}

}  // namespace
