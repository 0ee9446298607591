// Run control: starting and stopping the threads of the workspace's current project, the run
// state and the rules that enable the commands. Everything here runs on the control thread
// (the desktop program's user-interface thread, the command line's main thread).
#pragma once

#include <functional>
#include <optional>

#include "run/RunStatus.h"
#include "store/StoreFailure.h"

class Workspace;

// Run: retries failed rows when the project wants it, counts the queues, sets the crawl
// and scan positions from the first pending link and file, and starts the threads (the
// crawlers only when a link is pending). Caption "Project %s is running". Shows a message
// and starts nothing when another program holds the run lock; starts nothing while a stop is
// under way. True when started.
bool RunProject(Workspace& workspace);

// Pause: StopAll, then empty the download list, run state RUN_WAITING, caption "Project %s is
// paused", then `then` (on the control thread, once the stop is over).
void PauseProject(Workspace& workspace, std::function<void()> then = {});

// The start of a project right after New (the start link is the only pending item). While a
// stop is under way, or the lock is held elsewhere, the project only waits for Run.
bool StartFromNew(Workspace& workspace);

// Stops the running project without waiting for it: the run is "stopping" (ControlBusy()
// true) until its threads have reported their end: the scheduler first, then the crawlers,
// then the running downloads (their handles closed; at least 200 ms and at most 4.2 s for
// them, then the stop is over anyway). Then the run goes, the run lock is released and
// `then` runs on the control thread. A StopAll during a stop adds its `then` to that stop's;
// with nothing running, `then` runs at once. Leaves run state, list and caption alone.
void StopAll(Workspace& workspace, std::function<void()> then = {});
// Program exit: Workspace::StopNow.

// True once the last run was stopped because the store failed it: an outcome or a row could
// not be written, or a read kept failing. Run control then paused the project (rows in work
// stay "D") and showed a message naming the database and the reason. Cleared by the next start.
bool StoppedByStoreFailure(const Workspace& workspace);
// The store failure of the current or the last run, if it had one (cleared by the next start).
std::optional<StoreFailure> LastRunStoreFailure(const Workspace& workspace);

// True while a thread of the current run may still work (the scheduler, a crawler).
bool RunThreadsAlive(const Workspace& workspace);
// True while a crawler of the current run works.
bool CrawlersRunning(const Workspace& workspace);
// Joins the threads of a run whose threads have all ended and lets the run go; does nothing
// while one still works.
void ReleaseEndedRun(Workspace& workspace);

// Compaction replaces the database file and Delete drops tables: neither may work beside a
// thread of an earlier run. The threads of a finished run end on their own; this joins them
// (waiting for the few moments they may still take), lets the run go and gives its lock back.
// Does nothing while a project runs or a stop is under way (which ends its threads itself).
void EndFinishedRun(Workspace& workspace);

// Called by the front-end on the control thread once it has handled a finished project
// (the project-done notice): the run's threads are joined as they report their end, then
// the run lock is released.
void ProjectFinished(Workspace& workspace);

// True while a stop is under way: a front-end starts no command that needs a stopped run
// (it waits, or its command is disabled) until the stop is over.
bool ControlBusy(const Workspace& workspace);

// Which commands are enabled (New is always enabled).
struct CommandStates {
    bool open = false;
    bool run = false;
    bool pause = false;
    bool del = false;
    bool manage = false;
    bool compact = false;
    bool report = false;
    bool operator==(const CommandStates&) const = default;
};

// The rules for a run state and a master row count (3 rows: no project).
CommandStates CommandStatesFor(int runState, int masterRowCount);
// The rules for the current state; when the master row count cannot be read, open and
// manage keep their previous values.
CommandStates QueryCommandStates(const Workspace& workspace, const CommandStates& previous);
