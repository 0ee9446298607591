#include "crawl/CrawlerPool.h"

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>

#include "crawl/CrawlerThread.h"
#include "crawl/KnownUrls.h"
#include "platform/Network.h"
#include "store/DataUnit.h"
#include "store/ProjectRecord.h"
#include "store/RunState.h"

namespace {

// The crawler threads of the run, by index. Run control changes the table from its thread; the
// crawlers only read it to wake each other, without ever waiting for the mutex.
std::mutex g_CrawlerThreadsMutex;
std::array<std::unique_ptr<CrawlerThread>, MAX_CRAWLERS> g_CrawlerThreads;

int CrawlerCount() {
    return std::clamp(g_crawlerCount.load(), 0, MAX_CRAWLERS);
}

}  // namespace

bool StartCrawlers() {
    ReleaseCrawlers();
    InitNetwork();
    if (!DataUnit([] { g_KnownUrls.Load(g_CurrentProject.title); }))
        g_KnownUrls.Clear();
    const std::lock_guard lock(g_CrawlerThreadsMutex);
    for (int i = 0; i < CrawlerCount(); ++i) {
        if (g_CrawlerThreads[i])
            return false;  // a crawler of an earlier run still runs
        auto crawler = std::make_unique<CrawlerThread>(i);
        g_CrawlerAlive[i].store(1);
        if (!crawler->Start()) {
            g_CrawlerAlive[i].store(0);
            return false;
        }
        g_CrawlerThreads[i] = std::move(crawler);
    }
    return true;
}

void StopCrawlers() {
    const std::lock_guard lock(g_CrawlerThreadsMutex);
    for (int i = 0; i < MAX_CRAWLERS; ++i) {
        if (g_CrawlerThreads[i] && g_CrawlerAlive[i].load() != 0)
            g_CrawlerThreads[i]->Stop();
    }
}

void WakeWaitingCrawlers() {
    const std::unique_lock lock(g_CrawlerThreadsMutex, std::try_to_lock);
    if (!lock.owns_lock())
        return;
    for (int i = 0; i < MAX_CRAWLERS; ++i) {
        if (g_CrawlerThreads[i] && g_CrawlerAlive[i].load() != 0)
            g_CrawlerThreads[i]->Wake();
    }
}

void ReleaseCrawlers() {
    const std::lock_guard lock(g_CrawlerThreadsMutex);
    for (auto& crawler : g_CrawlerThreads) {
        if (!crawler || !crawler->Ended())
            continue;
        crawler->Join();
        crawler.reset();
    }
}
