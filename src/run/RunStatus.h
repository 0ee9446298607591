// What a front-end reads of the current project's run: its state, the counters of the window
// and whether a stop has been asked for since the last start. Owned by run control,
// which outlives every run; the threads of a run update it through their RunContext.
#pragma once

#include <atomic>
#include <cstdint>

// 0 no project, 1 running, 2 opened or paused, 3 finished.
enum RunState : int { RUN_NONE = 0, RUN_RUNNING = 1, RUN_WAITING = 2, RUN_DONE = 3 };

struct RunStatus {
    std::atomic<int> state{RUN_NONE};
    std::atomic<int> queued{0};      // "%d link(s) in queue": pending links and files
    std::atomic<int> downloaded{0};  // "%d file(s)": downloaded files
    // The crawl of the current run: pages taken and not yet finished (loading, or walked
    // while the next one loads), and pages walked. A crawl that waits on a slow page shows
    // as a page in work.
    std::atomic<int> pagesInWork{0};
    std::atomic<int> pagesWalked{0};
    // Bytes the workers of the current run have received, the bytes of every attempt.
    std::atomic<std::uint64_t> bytesReceived{0};
    // Raised with the stop of a run (by run control or a store failure), lowered by the next
    // start: while it is up, no slot notice brings a row back into the list.
    std::atomic<int> stopRaised{0};
    // True from the moment run control begins to stop a run until its threads have ended.
    std::atomic<bool> stopping{false};

    // A new run (and a deleted project) counts its crawl and its bytes from zero.
    void BeginRunCounts() {
        pagesInWork.store(0);
        pagesWalked.store(0);
        bytesReceived.store(0);
    }
};
