// Running a project in the foreground: the main thread's event loop runs until the project
// is done, or until SIGINT or SIGTERM pauses it.
#pragma once

#include <functional>

class TerminalFrontEnd;
class Workspace;

// start() starts the run (false: it did not start, its message has been shown). Returns
// the exit status of the run's outcome (ExitStatusFor, RunExit.h): EXIT_DONE,
// EXIT_DONE_WITH_FAILURES, EXIT_FAILED or EXIT_INTERRUPTED.
int RunInForeground(Workspace& workspace, TerminalFrontEnd& frontEnd,
                    const std::function<bool()>& start);
