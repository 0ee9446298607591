// Run control: starting and stopping the threads of the current project, the run state
// and the rules that enable the commands. Everything here runs on the control thread (the
// desktop program's user-interface thread, the command line's main thread).
#pragma once

#include <optional>

#include "run/RunStatus.h"
#include "run/SlotTable.h"
#include "store/StoreFailure.h"

// What the front-ends read of the run: its state, its counters, whether it is stopping.
RunStatus& CurrentRunStatus();
// The download slots the front-ends show; they outlive every run.
SlotTable& CurrentSlots();

// Run: retries failed rows when the project wants it, counts the queues, sets the crawl
// and scan positions from the first pending link and file, and starts the threads (the
// crawlers only when a link is pending). Caption "Project %s is running". Shows a message
// and starts nothing when another program holds the run lock. True when started.
bool RunProject();

// Pause: StopAll, empty the download list, run state RUN_WAITING, caption "Project %s is paused".
void PauseProject();

// The start of a project right after New (the start link is the only pending item).
bool StartFromNew();

// Stops the running project: scheduler first, then the crawlers, then the running
// downloads (their handles closed, at most 4.2 s of waiting). Its waits keep delivering the
// control thread's queued events (user input excluded), so a finish that overlaps the stop
// never blocks. Joins the ended threads and releases the run lock. Leaves run state, list
// and caption alone.
void StopAll();

// True once the last run was stopped because the store failed it: an outcome or a row could
// not be written, or a read kept failing. Run control then paused the project (rows in work
// stay "D") and showed a message naming the database and the reason. Cleared by the next start.
bool StoppedByStoreFailure();
// The store failure of the current or the last run, if it had one (cleared by the next start).
std::optional<StoreFailure> LastRunStoreFailure();

// True while a thread of the current run may still work (the scheduler, a crawler).
bool RunThreadsAlive();
// True while a crawler of the current run works.
bool CrawlersRunning();
// Joins the threads of a run whose threads have all ended and lets the run go; does nothing
// while one still works.
void ReleaseEndedRun();

// Called by the front-end on the control thread once it has handled a finished project
// (the project-done notice): joins the ended threads and releases the run lock.
void ProjectFinished();

// True while a control command is inside StopAll's waits: a front-end must not start
// another command from an event delivered meanwhile.
bool ControlBusy();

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
CommandStates QueryCommandStates(const CommandStates& previous);
