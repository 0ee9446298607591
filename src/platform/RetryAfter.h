// The Retry-After header of a "slow down" answer (429 Too Many Requests, 503 Service
// Unavailable): delta-seconds or an HTTP date in any of its three forms.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

// A server that asks for a longer wait than this is not waited for: the attempt fails.
inline constexpr std::chrono::seconds kLongestServerWait{300};
// A server that asks to slow down is waited for without using up an attempt this many times
// per page or file; after that its answers are taken as they come.
inline constexpr int kMostServerWaits = 5;

// The wait that value asks for, seen at now: its delta-seconds, or the time from now to its
// date (none for a date in the past). Nullopt when value is neither; a count of seconds too
// large to hold reads as the longest count.
std::optional<std::chrono::seconds> RetryAfterDelay(std::string_view value,
                                                    std::chrono::system_clock::time_point now);

// The wait before the next attempt after an answer with status and the Retry-After value
// retryAfter ("" when absent). Nullopt when the answer is no "slow down": not 429 or 503, no
// readable Retry-After, or a wait beyond kLongestServerWait.
std::optional<std::chrono::seconds> SlowDownWait(int status, std::string_view retryAfter,
                                                 std::chrono::system_clock::time_point now);
