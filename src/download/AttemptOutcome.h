// What one download attempt returns, shared by the worker and the connection of its attempt.
#pragma once

// A file larger than the project's maximum will not shrink: no further attempt is made.
enum AttemptOutcome : int {
    ATTEMPT_FAILED = 0,
    ATTEMPT_COMPLETE = 1,
    ATTEMPT_STOPPED = 2,
    ATTEMPT_TOO_BIG = 3,
};
