// Where the threads of a run start: the retry of failed rows, the queue counts, and the
// crawl and scan positions. Each function is one data unit: a failure abandons the rest of
// it, leaves the values reached so far, returns false and puts the database's reason in
// `failure`. A run must not start from positions that could not be read.
#pragma once

#include <string>

class RunContext;

// The project's reasons table is made when it has none yet (a project from before it); the
// run keeps its reasons only when the table is there. A failure here leaves the run without
// reasons and does not keep it from starting.
void PrepareReasonTable(RunContext& run);

// Turns "F" rows of both tables back into "D" (their reasons go) when the run's project
// retries failed items, then sets the queued and downloaded counters; pendingLinks is the number of
// pending links (0 when it was not counted).
bool PrepareRunCounts(RunContext& run, int& pendingLinks, std::string& failure);

// The link position = ID - 1 of the first pending link, or the row count when none is
// pending; the link count and the last link ID = the row count.
bool SetLinkPositions(RunContext& run, std::string& failure);

// The scan position = ID of the first pending file, or the row count when none is pending;
// the last file ID = the row count - 1.
bool SetFilePositions(RunContext& run, std::string& failure);

// The positions of a project just created: only its start link is pending.
void SetNewProjectPositions(RunContext& run);
