// The crawlers' shared view of the link table during one run: where the next choice starts,
// how many rows there are, the links in work and the URLs the tables hold.
#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>

#include "run/KnownUrls.h"
#include "run/UrlSet.h"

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
    // The wanted files this run has skipped (under mutex): each is written to the reasons
    // table once, however many pages show it.
    UrlSet skippedFiles;

    // The link rows this run added that no crawler has examined yet, in row order, the first
    // of them at row index addedFrom (under mutex). They are all queued ("D") until taken, so
    // a crawler takes the row at the position from here instead of reading the table; rows of
    // earlier runs are read from the table, and so are the rows added while kMaxHeldLinks
    // were held: a site of many pages would otherwise keep most of its link table in memory.
    struct AddedLink {
        std::string url;
        int depth = 0;
    };
    static constexpr std::size_t kMaxHeldLinks = 4096;
    std::deque<AddedLink> added;
    int addedFrom = 0;

    // Holds the link row that was just committed at row index row, when it is the next one
    // after those held and there is room; once a row is left to the table, the rows after it
    // are too, until the crawlers have passed all that are held.
    void HoldAdded(int row, std::string url, int depth) {
        if (added.empty())
            addedFrom = row;
        else if (row != addedFrom + static_cast<int>(added.size()) || added.size() >= kMaxHeldLinks)
            return;
        added.push_back({std::move(url), depth});
    }
    // The added row at the position, when it is held; the rows before the position are
    // dropped on the way.
    const AddedLink* AddedAtPosition() {
        while (!added.empty() && addedFrom < position.load()) {
            added.pop_front();
            ++addedFrom;
        }
        return !added.empty() && addedFrom == position.load() ? &added.front() : nullptr;
    }

    // True when the link table may hold a queued ("D") row that a crawler still needs to wait
    // for: rows from the position on have not been examined yet, and a link in work stays "D"
    // until its crawler writes its outcome. Asked under mutex, this answers what a query for
    // any "D" row would, without reading the table: rows are added only under mutex, a row
    // before the position is "D" only while it is in work (or when its outcome could not be
    // written, which stops the run), and a link in work counts until its crawler lets it go,
    // a moment after its outcome is committed.
    bool AnyLinkQueued() const { return position.load() < count.load() || inWork.load() > 0; }
};
