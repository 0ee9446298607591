// Where the threads of a run start: the retry of failed rows, the queue counts, and the
// crawl and scan positions. Each function is one data unit: a failure abandons the rest of
// it silently and leaves the values reached so far.
#pragma once

#include "store/ProjectRecord.h"

// Turns "F" rows of both tables back into "D" when the project retries failed items, then
// sets g_nQueued and g_nDownloaded. Returns the number of pending links (0 when it was not
// counted).
int PrepareRunCounts(const ProjectRecord& project);

// g_nLinkPos = ID - 1 of the first pending link, or the row count when none is pending;
// g_nLinkCount = g_nLastLinkID = the row count.
void SetLinkPositions(const ProjectRecord& project);

// g_nFileScanPos = ID of the first pending file, or the row count when none is pending;
// g_nLastFileID = the row count - 1.
void SetFilePositions(const ProjectRecord& project);

// The positions of a project just created: only its start link is pending.
void SetNewProjectPositions();
