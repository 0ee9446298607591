// Process-wide state of the running project, shared by the crawlers, the scheduler,
// the download workers and the run control. Every value that several threads change
// is atomic; g_linkPos is only touched under g_linkTableMutex.
#pragma once

#include <array>
#include <atomic>
#include <mutex>

// g_runState: 0 no project, 1 running, 2 opened or paused, 3 finished.
enum RunState : int { RUN_NONE = 0, RUN_RUNNING = 1, RUN_WAITING = 2, RUN_DONE = 3 };

constexpr int MAX_CRAWLERS = 5;

extern std::atomic<int> g_runState;
extern std::atomic<int> g_stop;

extern std::atomic<int> g_queued;      // "%d link(s) in queue": pending links and files
extern std::atomic<int> g_downloaded;  // "%d file(s)": downloaded files

extern std::mutex g_linkTableMutex;    // serialises the choice of links and all insertions
extern std::atomic<int> g_linkPos;     // next link row index to examine (under g_linkTableMutex)
extern std::atomic<int> g_linkCount;   // rows in the link table
extern std::atomic<int> g_lastLinkID;  // ID of the link row inserted last
extern std::atomic<int> g_lastFileID;  // ID of the file row inserted last

extern std::atomic<int> g_fileScanPos;  // the scheduler's scan position (file row index)
extern std::atomic<int> g_schedulerAlive;

extern std::atomic<int> g_crawlerCount;
extern std::array<std::atomic<int>, MAX_CRAWLERS> g_CrawlerAlive;

// True when every crawler flag below g_crawlerCount is 0.
bool CrawlIsOver();
