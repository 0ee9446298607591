// The command line's exit statuses.
#pragma once

enum ExitCode : int {
    EXIT_DONE = 0,    // the command did its work (a run: the project is done, nothing failed)
    EXIT_FAILED = 1,  // a check or a data step failed; the message is on standard error
    EXIT_USAGE = 2,   // the command line itself is wrong
    EXIT_DONE_WITH_FAILURES = 3,  // a run: the project is done, but some link or file rows
                                  // ended "F" (the start page, a page or a file failed), or
                                  // the start page was answered with an error (404)
    EXIT_INTERRUPTED = 130,       // Ctrl+C or SIGTERM paused the project
};
