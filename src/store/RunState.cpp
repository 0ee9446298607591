/*
 * Defines the shared run state with the values it has before a project is opened.
 */
#include "store/RunState.h"

std::atomic<int> g_runState{RUN_NONE};
std::atomic<int> g_stop{0};
std::atomic<int> g_queued{0};
std::atomic<int> g_downloaded{0};
std::mutex g_linkTableMutex;
std::atomic<int> g_linkPos{0};
std::atomic<int> g_linkCount{0};
std::atomic<int> g_lastLinkID{0};
std::atomic<int> g_lastFileID{0};
std::atomic<int> g_fileScanPos{0};
std::atomic<int> g_schedulerAlive{0};
std::atomic<int> g_crawlerCount{MAX_CRAWLERS};
std::array<std::atomic<int>, MAX_CRAWLERS> g_CrawlerAlive{};

bool CrawlIsOver() {
    const int count = g_crawlerCount.load();
    // The second bound keeps the index inside the array should the count exceed MAX_CRAWLERS. A
    // count of 0 returns true at once.
    for (int i = 0; i < count && i < MAX_CRAWLERS; ++i) {
        if (g_CrawlerAlive[i].load() != 0)
            return false;
    }
    return true;
}
