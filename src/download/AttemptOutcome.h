// What one download attempt returns, shared by the worker and the connection of its attempt,
// and the reasons of a failed download that are the download's own (the network's are in
// platform/FailureReasons.h).
#pragma once

#include <string_view>

// A file larger than the project's maximum will not shrink: no further attempt is made.
enum AttemptOutcome : int {
    ATTEMPT_FAILED = 0,
    ATTEMPT_COMPLETE = 1,
    ATTEMPT_STOPPED = 2,
    ATTEMPT_TOO_BIG = 3,
};

inline constexpr std::string_view kReasonAboveMaximum = "above the maximum size";
inline constexpr std::string_view kReasonLocalFile = "local file cannot be written";
inline constexpr std::string_view kReasonNoLocalName = "no local file name";
