// Where the threads of a run start: the retry of failed rows, the queue counts, and the
// crawl and scan positions. Each function is one data unit: a failure abandons the rest of
// it, leaves the values reached so far, returns false and puts the database's reason in
// `failure`. A run must not start from positions that could not be read.
#pragma once

#include <string>

#include "store/ProjectRecord.h"

// Turns "F" rows of both tables back into "D" when the project retries failed items, then
// sets g_queued and g_downloaded; pendingLinks is the number of pending links (0 when it
// was not counted).
bool PrepareRunCounts(const ProjectRecord& project, int& pendingLinks, std::string& failure);

// g_linkPos = ID - 1 of the first pending link, or the row count when none is pending;
// g_linkCount = g_lastLinkID = the row count.
bool SetLinkPositions(const ProjectRecord& project, std::string& failure);

// g_fileScanPos = ID of the first pending file, or the row count when none is pending;
// g_lastFileID = the row count - 1.
bool SetFilePositions(const ProjectRecord& project, std::string& failure);

// The positions of a project just created: only its start link is pending.
void SetNewProjectPositions();
