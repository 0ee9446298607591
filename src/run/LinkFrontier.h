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
};
