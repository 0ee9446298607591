// Records what one walked page holds: the rules run over its elements in document order and
// insert the new link and file rows. The size checks the page needs run first, outside
// g_linkTableMutex; the look-ups and insertions then run under it, so the rows of one page stay
// in document order and no URL is recorded twice.
#pragma once

#include "platform/PageWalk.h"
#include "store/ProjectRecord.h"

// Records the elements of the page with that depth and row index. Ends early, without
// recording the rest, when g_stop is raised. Database failures abandon only the step that
// failed.
void RecordPage(const WalkedPage& page, const ProjectRecord& project, int depth, int row);
