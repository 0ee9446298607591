#include "run/CrawlerRoster.h"

#include <algorithm>

void CrawlerRoster::SetCount(int count) {
    m_count.store(std::clamp(count, 0, MAX_CRAWLERS));
}

int CrawlerRoster::Count() const {
    return m_count.load();
}

bool CrawlerRoster::CrawlIsOver() const {
    for (int i = 0; i < Count(); ++i) {
        if (IsAlive(i))
            return false;
    }
    return true;
}
