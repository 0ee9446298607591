// Process-wide state of the running project, shared by the crawlers, the scheduler,
// the download workers and the run control. Every value that several threads change
// is atomic; g_nLinkPos is only touched under g_csLinkTable.
#pragma once

#include <array>
#include <atomic>
#include <mutex>

// g_nRunState: 0 no project, 1 running, 2 opened or paused, 3 finished.
enum RunState : int { RUN_NONE = 0, RUN_RUNNING = 1, RUN_WAITING = 2, RUN_DONE = 3 };

constexpr int MAX_CRAWLERS = 5;

extern std::atomic<int> g_nRunState;
extern std::atomic<int> g_bStop;

extern std::atomic<int> g_nQueued;      // "%d link(s) in queue": pending links and files
extern std::atomic<int> g_nDownloaded;  // "%d file(s)": downloaded files

extern std::mutex g_csLinkTable;        // serialises the choice of links and all insertions
extern std::atomic<int> g_nLinkPos;     // next link row index to examine (under g_csLinkTable)
extern std::atomic<int> g_nLinkCount;   // rows in the link table
extern std::atomic<int> g_nLastLinkID;  // ID of the link row inserted last
extern std::atomic<int> g_nLastFileID;  // ID of the file row inserted last

extern std::atomic<int> g_nFileScanPos;  // the scheduler's scan position (file row index)
extern std::atomic<int> g_bSchedulerAlive;

extern std::atomic<int> g_nCrawlerCount;
extern std::array<std::atomic<int>, MAX_CRAWLERS> g_CrawlerAlive;

// True when every crawler flag below g_nCrawlerCount is 0.
bool CrawlIsOver();
