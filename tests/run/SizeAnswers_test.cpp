// The run's size answers: one claim per URL, waiters get the claimant's answer, a claim given
// back is taken again, and a stop ends a wait.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "run/SizeAnswers.h"

namespace {

using namespace std::chrono_literals;

// Follows one URL from claimed to answered, with a second URL to show that claims are separate.
TEST(SizeAnswers, TheFirstAskerClaimsAndLaterOnesGetItsAnswer) {
    SizeAnswers answers;
    int verdict = -1;
    ASSERT_EQ(answers.Take("http://h/a.png", verdict), SizeAnswers::Claim::Mine);
    // The same thread asks again and is told Pending: a claim belongs to the URL, not to the
    // thread that made it.
    EXPECT_EQ(answers.Take("http://h/a.png", verdict), SizeAnswers::Claim::Pending);
    EXPECT_EQ(answers.Take("http://h/b.png", verdict), SizeAnswers::Claim::Mine);
    std::stop_source stop;
    // Await blocks until the claim is settled, so it needs a thread of its own.
    auto waiter = std::async(std::launch::async,
                             [&] { return answers.Await("http://h/a.png", stop.get_token()); });
    EXPECT_EQ(waiter.wait_for(50ms), std::future_status::timeout);  // still on its way
    answers.Settle("http://h/a.png", 1);
    EXPECT_EQ(waiter.get(), std::optional<int>(1));
    // Only now does Take fill in verdict, which was -1 until here.
    EXPECT_EQ(answers.Take("http://h/a.png", verdict), SizeAnswers::Claim::Known);
    EXPECT_EQ(verdict, 1);
    EXPECT_EQ(answers.Find("http://h/b.png"), std::nullopt);  // claimed, not answered
}

TEST(SizeAnswers, AClaimGivenBackIsTakenAgain) {
    SizeAnswers answers;
    int verdict = -1;
    ASSERT_EQ(answers.Take("u", verdict), SizeAnswers::Claim::Mine);
    std::stop_source stop;
    auto waiter =
        std::async(std::launch::async, [&] { return answers.Await("u", stop.get_token()); });
    std::this_thread::sleep_for(20ms);
    // Wakes the waiter without an answer; it does not inherit the claim, so the next Take gets it.
    answers.Abandon("u");
    EXPECT_EQ(waiter.get(), std::nullopt);
    EXPECT_EQ(answers.Take("u", verdict), SizeAnswers::Claim::Mine);
    answers.Settle("u", 2);
    answers.Abandon("u");  // an answer that is in stays
    EXPECT_EQ(answers.Find("u"), std::optional<int>(2));
}

TEST(SizeAnswers, AStopEndsTheWait) {
    SizeAnswers answers;
    int verdict = -1;
    ASSERT_EQ(answers.Take("u", verdict), SizeAnswers::Claim::Mine);
    std::stop_source stop;
    auto waiter =
        std::async(std::launch::async, [&] { return answers.Await("u", stop.get_token()); });
    // Gives the waiter time to be inside Await, so that the stop has a wait to end.
    std::this_thread::sleep_for(20ms);
    stop.request_stop();
    // Reports a stop that came too late, but get and the future's destructor still block until
    // Await returns.
    EXPECT_EQ(waiter.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(waiter.get(), std::nullopt);
}

}  // namespace
