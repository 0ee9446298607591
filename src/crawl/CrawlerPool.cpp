#include "crawl/CrawlerPool.h"

#include "crawl/CrawlerThread.h"
#include "platform/Network.h"
#include "run/RunContext.h"
#include "store/DataUnit.h"

CrawlerPool::CrawlerPool(RunContext& run) : m_run(run) {
    m_run.SetCrawlerWaker([this] { WakeWaiting(); });
}

CrawlerPool::~CrawlerPool() {
    m_run.SetCrawlerWaker(nullptr);
    const std::lock_guard lock(m_mutex);
    for (auto& crawler : m_threads)
        crawler.reset();  // stops a crawler still running and waits for its thread
}

bool CrawlerPool::Start(int count) {
    InitNetwork();
    if (!DataUnit(
            [this] { m_run.links.known.Load(m_run.ThisThreadsConnection(), m_run.project.title); }))
        m_run.links.known.Clear();
    m_run.crawlers.SetCount(count);
    const std::lock_guard lock(m_mutex);
    for (int i = 0; i < m_run.crawlers.Count(); ++i) {
        if (m_threads[i])
            return false;  // started already
        auto crawler = std::make_unique<CrawlerThread>(m_run, i);
        m_run.crawlers.MarkAlive(i);
        if (!crawler->Start()) {
            m_run.crawlers.MarkEnded(i);
            return false;
        }
        m_threads[i] = std::move(crawler);
    }
    return true;
}

void CrawlerPool::RequestStop() {
    const std::lock_guard lock(m_mutex);
    for (int i = 0; i < MAX_CRAWLERS; ++i) {
        if (m_threads[i] && m_run.crawlers.IsAlive(i))
            m_threads[i]->Stop();
    }
}

bool CrawlerPool::Ended() const {
    return m_run.crawlers.CrawlIsOver();
}

void CrawlerPool::WakeWaiting() {
    const std::unique_lock lock(m_mutex, std::try_to_lock);
    if (!lock.owns_lock())
        return;
    // One crawler for each row nobody has examined yet, or every one when nothing is in work
    // or queued any more, so that all of them see the crawl's end; a crawler already woken
    // is not woken again before it has looked. Those left asleep look again when their poll
    // timer runs, so a count read a moment early loses no link.
    const LinkFrontier& links = m_run.links;
    const int unexamined = links.count.load() - links.position.load();
    int wakes = unexamined <= 0 && links.inWork.load() == 0 ? MAX_CRAWLERS : unexamined;
    for (int i = 0; i < MAX_CRAWLERS && wakes > 0; ++i) {
        if (m_threads[i] && m_run.crawlers.IsAlive(i) && m_run.crawlers.TakeSeeking(i)) {
            m_threads[i]->Wake();
            --wakes;
        }
    }
}

void CrawlerPool::JoinEnded() {
    const std::lock_guard lock(m_mutex);
    for (auto& crawler : m_threads) {
        if (!crawler || !crawler->Ended())
            continue;
        crawler->Join();
        crawler.reset();
    }
}
