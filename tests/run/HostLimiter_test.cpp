#include "run/HostLimiter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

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
        const std::vector<HostLimiter::Place> places = TakeMany(limiter, "a.example", 10);
        limiter.SlowDown("a.example");
    }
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
    std::thread waiter([&] {
        const HostLimiter::Place second = limiter.Take("a.example", {});
        taken.store(static_cast<bool>(second));
    });
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(taken.load());
    first.Release();
    waiter.join();
    EXPECT_TRUE(taken.load());
}

TEST(HostLimiter, AStopEndsTheWaitWithoutAPlace) {
    HostLimiter limiter;
    limiter.SlowDown("a.example");
    const HostLimiter::Place held = limiter.Take("a.example", {});
    std::stop_source stop;
    std::atomic<int> result{-1};
    std::thread waiter([&] { result.store(limiter.Take("a.example", stop.get_token()) ? 1 : 0); });
    std::this_thread::sleep_for(50ms);
    stop.request_stop();
    waiter.join();
    EXPECT_EQ(result.load(), 0);
}

}  // namespace
