// How a foreground run ended, and the exit status that tells it: the one place that maps a
// run's outcome onto fennwick-cli's exit statuses.
#pragma once

#include <optional>

#include "control/FinishSummary.h"

enum class RunEnd {
    NotStarted,   // the run did not start (its message has been shown)
    Finished,     // the project is done ("Accomplished!")
    Interrupted,  // SIGINT or SIGTERM paused it
    StoreFailed,  // run control paused it because the store failed (its message is shown)
};

struct RunOutcome {
    RunEnd end = RunEnd::NotStarted;
    std::optional<FinishSummary> summary;  // Finished: the rows it left (nullopt: unreadable)
};

// NotStarted and StoreFailed 1; Interrupted 130; Finished 0 when no link or file row failed, 3 when
// some did, 1 when the rows could not be read.
int ExitStatusFor(const RunOutcome& outcome);
