/*
 * Runs tables of cases against one fixed clock, so that each expected wait can be worked out by
 * hand. RetryAfterDelay turns a header value into seconds; SlowDownWait also takes a status and
 * yields a wait only where status and length permit it. In both, an empty optional means no usable
 * wait, which differs from a wait of zero.
 */
#include "platform/RetryAfter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace {

using std::chrono::seconds;
using namespace std::chrono_literals;

// Sun, 06 Nov 1994 08:49:07 GMT
const std::chrono::system_clock::time_point kNow =
    std::chrono::sys_days{std::chrono::year{1994} / 11 / 6} + 8h + 49min + 7s;

struct DelayCase {
    std::string_view value;
    std::optional<seconds> delay;
};

TEST(RetryAfter, ReadsSecondsAndTheThreeDateForms) {
    // Dates count from kNow: 08:49:37 less 08:49:07 gives 30s. A digit string too large for 64
    // bits is held at 2147483647, not refused. The last case passes its length because a view of
    // the bare literal would stop at the zero byte and read as "1".
    const DelayCase cases[] = {
        {"0", 0s},
        {"1", 1s},
        {"120", 120s},
        {" 30\t", 30s},
        {"007", 7s},
        {"99999999999999999999", seconds{2147483647}},
        {"Sun, 06 Nov 1994 08:49:37 GMT", 30s},
        {"Sunday, 06-Nov-94 08:49:37 GMT", 30s},
        {"Sun Nov  6 08:49:37 1994", 30s},
        {"Sun Nov 06 08:49:37 1994", 30s},
        {"Mon, 07 Nov 1994 08:49:07 GMT", 86400s},
        // A date in the past asks for no wait.
        {"Sun, 06 Nov 1994 08:48:00 GMT", 0s},
        {"Thu, 01 Jan 1970 00:00:00 GMT", 0s},
        {"Thursday, 01-Jan-70 00:00:00 GMT", 0s},
        // Garbage, negatives, fractions and broken dates read as nothing.
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"-1", std::nullopt},
        {"+5", std::nullopt},
        {"1.5", std::nullopt},
        {"5 s", std::nullopt},
        {"soon", std::nullopt},
        {"Sun, 06 Nov 1994 08:49:37", std::nullopt},
        {"Sun, 06 Nov 1994 08:49:37 UTC", std::nullopt},
        {"Sun, 31 Feb 1994 08:49:37 GMT", std::nullopt},
        {"Sun, 06 Foo 1994 08:49:37 GMT", std::nullopt},
        {"Sun, 06 Nov 1994 25:49:37 GMT", std::nullopt},
        {"Sun, 6 Nov 1994 08:49:37 GMT", std::nullopt},
        {"Sunday, 06-Nov-1994 08:49:37 GMT", std::nullopt},
        {"Sun Nov  6 08:49:37 1994 GMT", std::nullopt},
        {"Sun, 06 Nov 1994 08:49:37 GMT trailing", std::nullopt},
        {std::string_view("1\0", 2), std::nullopt},
    };
    for (const DelayCase& c : cases)
        EXPECT_EQ(RetryAfterDelay(c.value, kNow), c.delay) << '"' << c.value << '"';
}

struct WaitCase {
    int status;
    std::string_view value;
    std::optional<seconds> wait;
};

TEST(RetryAfter, OnlyA429Or503WithAReadableWaitUpToTheCapSlowsDown) {
    // The cap is 300 seconds inclusive: 08:54:07 is 300s after kNow and passes, 08:54:08 is 301s
    // and gives nothing. A longer wait is refused, not shortened to the cap.
    const WaitCase cases[] = {
        {429, "1", 1s},
        {503, "300", 300s},
        {503, "Sun, 06 Nov 1994 08:54:07 GMT", 300s},
        {429, "Sun, 06 Nov 1994 08:00:00 GMT", 0s},
        {429, "301", std::nullopt},
        {503, "Sun, 06 Nov 1994 08:54:08 GMT", std::nullopt},
        {429, "99999999999999999999", std::nullopt},
        {429, "", std::nullopt},
        {503, "later", std::nullopt},
        {500, "1", std::nullopt},
        {200, "1", std::nullopt},
        {301, "1", std::nullopt},
    };
    for (const WaitCase& c : cases)
        EXPECT_EQ(SlowDownWait(c.status, c.value, kNow), c.wait)
            << c.status << " \"" << c.value << '"';
}

}  // namespace
