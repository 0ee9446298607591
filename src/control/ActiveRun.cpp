/*
 * Starts, signals and tears down the threads of one run, which share m_context. Ending a run takes
 * two steps: the stop and close calls only signal and return, and the WhenEnded calls report back
 * through m_receiver once the threads are gone. The destructor is the blocking way out.
 */
#include "control/ActiveRun.h"

#include <atomic>
#include <utility>

#include "crawl/CrawlerPool.h"
#include "download/DownloadScheduler.h"

ActiveRun::ActiveRun(const ProjectRecord& project, Store& store, RunStatus& status,
                     SlotTable& slots, EngineEvents& events,
                     std::function<void(const StoreFailure&)> onStoreFailure)
    : m_context(project, store, status, slots, events, std::move(onStoreFailure)) {}

ActiveRun::~ActiveRun() {
    // The callback points at m_receiver, so it is taken away before the crawlers are joined.
    m_context.crawlers.SetOnAllEnded(nullptr);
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

namespace {

// then, posted to receiver (on the control thread) at its first call only; dropped when the
// receiver has gone before it is delivered.
std::function<void()> PostedOnce(ThreadMailbox* receiver, std::function<void()> then) {
    // Copies of the returned function share this flag, so the copy held by a connection and a
    // direct call count as one; exchange lets a single caller through even when two threads race.
    auto called = std::make_shared<std::atomic<bool>>(false);
    return [receiver, called, then = std::move(then)] {
        if (called->exchange(true))
            return;
        receiver->Post(then);
    };
}

}  // namespace

void ActiveRun::WhenSchedulerEnded(std::function<void()> then) {
    const std::function<void()> once = PostedOnce(&m_receiver, std::move(then));
    if (m_scheduler) {
        // Connected before isRunning is asked: a thread that ends in between is caught by the
        // signal, the direct call or both, and once drops the second.
        QObject::connect(m_scheduler.get(), &QThread::finished, &m_receiver, once,
                         Qt::QueuedConnection);
        if (m_scheduler->isRunning())
            return;  // the connection tells
    }
    once();
}

void ActiveRun::WhenCrawlersEnded(std::function<void()> then) {
    const std::function<void()> once = PostedOnce(&m_receiver, std::move(then));
    // Set before the question for the same reason: asking first could miss a last crawler that
    // ends in between.
    m_context.crawlers.SetOnAllEnded(once);
    if (m_context.crawlers.CrawlIsOver())
        once();
}

bool ActiveRun::SchedulerAlive() const {
    return m_scheduler && m_scheduler->IsAlive();
}
