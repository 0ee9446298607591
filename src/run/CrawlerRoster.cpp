/*
 * Keeps one alive flag per crawler in step with a count of the living, so the last crawler to end
 * is the one that runs the callback.
 */
#include "run/CrawlerRoster.h"

#include <algorithm>
#include <utility>

void CrawlerRoster::SetCount(int count) {
    m_count.store(std::clamp(count, 0, MAX_CRAWLERS));
}

int CrawlerRoster::Count() const {
    return m_count.load();
}

void CrawlerRoster::MarkAlive(int index) {
    if (m_alive[Index(index)].exchange(1) == 0)
        ++m_living;
}

void CrawlerRoster::MarkEnded(int index) {
    // The flag is tested before the count drops: with two crawlers alive, ending one of them twice
    // leaves 1, not 0.
    if (m_alive[Index(index)].exchange(0) == 0 || --m_living != 0)
        return;
    const std::lock_guard lock(m_callbackMutex);
    // Runs with the mutex held, so the callback must not call SetOnAllEnded.
    if (m_onAllEnded)
        m_onAllEnded();
}

void CrawlerRoster::SetOnAllEnded(std::function<void()> onAllEnded) {
    const std::lock_guard lock(m_callbackMutex);
    m_onAllEnded = std::move(onAllEnded);
}

bool CrawlerRoster::CrawlIsOver() const {
    for (int i = 0; i < Count(); ++i) {
        if (IsAlive(i))
            return false;
    }
    return true;
}
