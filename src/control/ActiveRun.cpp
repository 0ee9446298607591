#include "control/ActiveRun.h"

#include <utility>

#include "crawl/CrawlerPool.h"
#include "download/DownloadScheduler.h"

ActiveRun::ActiveRun(const ProjectRecord& project, RunStatus& status, SlotTable& slots,
                     EngineEvents& events, std::function<void(const StoreFailure&)> onStoreFailure)
    : m_context(project, status, slots, events, std::move(onStoreFailure)) {}

ActiveRun::~ActiveRun() {
    m_context.stop.Request();
    m_scheduler.reset();  // its thread ends, then its workers
    m_crawlers.reset();   // stops the crawlers still running and joins them
}

bool ActiveRun::StartThreads(bool withCrawlers, int crawlers) {
    if (withCrawlers) {
        m_crawlers = std::make_unique<CrawlerPool>(m_context);
        if (!m_crawlers->Start(crawlers))
            return false;
    }
    m_context.slots.ResetResults();
    m_scheduler = std::make_unique<DownloadScheduler>(m_context);
    return m_scheduler->Start();
}

void ActiveRun::StopScheduler() {
    m_context.stop.Request();
    if (m_scheduler)
        m_scheduler->RequestStop();
}

void ActiveRun::StopCrawlers() {
    if (m_crawlers)
        m_crawlers->RequestStop();
}

void ActiveRun::CloseDownloads() {
    m_context.slots.CloseRunningHandles();
}

bool ActiveRun::SchedulerAlive() const {
    return m_scheduler && m_scheduler->IsAlive();
}
