/*
 * Turns the way a run ended into an exit status, consulting the summary only for a finished run,
 * where a missing one means failure.
 */
#include "cli/RunExit.h"

#include "cli/ExitCodes.h"

int ExitStatusFor(const RunOutcome& outcome) {
    switch (outcome.end) {
        case RunEnd::NotStarted:
        case RunEnd::StoreFailed:
            return EXIT_FAILED;
        case RunEnd::Interrupted:
            return EXIT_INTERRUPTED;
        case RunEnd::Finished:
            break;
    }
    if (!outcome.summary)
        return EXIT_FAILED;
    return outcome.summary->HasFailures() ? EXIT_DONE_WITH_FAILURES : EXIT_DONE;
}
