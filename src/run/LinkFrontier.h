// The crawlers' shared view of the link table during one run: where the next choice starts,
// how many rows there are, the links in work and the URLs the tables hold.
#pragma once

#include <atomic>
#include <mutex>

#include "run/KnownUrls.h"

struct LinkFrontier {
    std::mutex mutex;                // serialises the choice of links and all insertions
    std::atomic<int> position{0};    // next link row index to examine (under mutex)
    std::atomic<int> count{0};       // rows in the link table
    std::atomic<int> lastLinkID{0};  // ID of the link row inserted last
    // Links that crawlers have taken and not yet finished (walked, failed or dropped by a
    // stop). A queued row behind the position that nobody holds can never be taken in this
    // run (its status update failed, e.g. on a full disk), so it must not keep crawlers waiting.
    std::atomic<int> inWork{0};
    KnownUrls known;

    // True when the link table may hold a queued ("D") row that a crawler still needs to wait
    // for: rows from the position on have not been examined yet, and a link in work stays "D"
    // until its crawler writes its outcome. Asked under mutex, this answers what a query for
    // any "D" row would, without reading the table: rows are added only under mutex, a row
    // before the position is "D" only while it is in work (or when its outcome could not be
    // written, which stops the run), and a link in work counts until its crawler lets it go,
    // a moment after its outcome is committed.
    bool AnyLinkQueued() const { return position.load() < count.load() || inWork.load() > 0; }
};
