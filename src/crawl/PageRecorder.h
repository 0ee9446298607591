// Records what one walked page holds: the rules run over its elements in document order and
// insert the new link and file rows. The size checks the page needs run first, outside
// the link frontier's lock; the look-ups and insertions then run under it, so the rows of one page
// stay in document order and no URL is recorded twice.
#pragma once

#include "platform/PageWalk.h"

class RunContext;

// Records the elements of the page with that depth and row index under the run's settings.
// Ends early, without recording the rest, when the run's stop is raised. Database failures
// abandon only the step that failed.
void RecordPage(RunContext& run, const WalkedPage& page, int depth, int row);
