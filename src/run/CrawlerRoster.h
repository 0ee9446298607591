// Which crawlers of a run are alive. A crawler's flag is set before its thread starts and
// cleared by the crawler itself as its last step; the scheduler finishes only once all are 0.
#pragma once

#include <array>
#include <atomic>

constexpr int MAX_CRAWLERS = 5;

class CrawlerRoster {
  public:
    // The run uses crawlers 0..count-1 (clamped to MAX_CRAWLERS).
    void SetCount(int count);
    int Count() const;

    void MarkAlive(int index) { m_alive[Index(index)].store(1); }
    void MarkEnded(int index) { m_alive[Index(index)].store(0); }
    bool IsAlive(int index) const { return m_alive[Index(index)].load() != 0; }
    // True when every crawler below Count() has ended.
    bool CrawlIsOver() const;

  private:
    static std::size_t Index(int index) { return static_cast<std::size_t>(index); }

    std::atomic<int> m_count{MAX_CRAWLERS};
    std::array<std::atomic<int>, MAX_CRAWLERS> m_alive{};
};
