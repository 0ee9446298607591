// Records what one walked page holds: the rules run over its elements in document order and
// give the new link and file rows. The size checks the page needs run first, outside the link
// frontier's lock; the look-ups and the rows then come under it, so the rows of one page stay
// in document order and no URL is recorded twice: the page's new URLs count as known from
// then on. The page's rows and its link's "O" are written in one transaction after the lock,
// numbered there after the rows committed before them, so the IDs stay gapless, and the run
// counts them only once committed, in the order of the commits.
#pragma once

#include <string_view>

#include "platform/PageWalk.h"

class RunContext;

// Records the elements of the page with that depth and row index under the run's settings and
// sets the page's link row "O", all of it committed together with the wanted files it skips
// and with pageFailure, the error status the page was answered with ("404"; "" for none), as
// its link's reason. A stop raised during the walk
// ends it early: what was recorded is committed and the link stays queued. A database failure
// writes nothing of the page (the link stays queued) and is the run's store failure. The
// page is taken by value: a caller that is done with it moves it in, and its URLs are not
// copied.
void RecordPage(RunContext& run, WalkedPage page, int depth, int row,
                std::string_view pageFailure = {});
