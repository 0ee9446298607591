#include "store/RunState.h"

std::atomic<int> g_nRunState{RUN_NONE};
std::atomic<int> g_bStop{0};
std::atomic<int> g_nQueued{0};
std::atomic<int> g_nDownloaded{0};
std::mutex g_csLinkTable;
std::atomic<int> g_nLinkPos{0};
std::atomic<int> g_nLinkCount{0};
std::atomic<int> g_nLastLinkID{0};
std::atomic<int> g_nLastFileID{0};
std::atomic<int> g_nFileScanPos{0};
std::atomic<int> g_bSchedulerAlive{0};
std::atomic<int> g_nCrawlerCount{MAX_CRAWLERS};
std::array<std::atomic<int>, MAX_CRAWLERS> g_CrawlerAlive{};

bool CrawlIsOver() {
    const int count = g_nCrawlerCount.load();
    for (int i = 0; i < count && i < MAX_CRAWLERS; ++i) {
        if (g_CrawlerAlive[i].load() != 0)
            return false;
    }
    return true;
}
