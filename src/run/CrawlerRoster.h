// Which crawlers of a run are alive. A crawler's flag is set before its thread starts and
// cleared by the crawler itself as its last step; the scheduler finishes only once all are 0.
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <mutex>

// The crawlers of a run: 5 unless the settings file or the command line asks for 1 to 64.
constexpr int DEFAULT_CRAWLERS = 5;
constexpr int MAX_CRAWLERS = 64;

class CrawlerRoster {
  public:
    // The run uses crawlers 0..count-1 (clamped to MAX_CRAWLERS).
    void SetCount(int count);
    int Count() const;

    void MarkAlive(int index);
    // The crawler's last step; the last live crawler to end calls the ended callback.
    void MarkEnded(int index);
    bool IsAlive(int index) const { return m_alive[Index(index)].load() != 0; }
    // A crawler seeks from the moment it looks for its next link until it has taken one: only
    // seeking crawlers are woken when links are added or released.
    void MarkSeeking(int index, bool seeking) { m_seeking[Index(index)].store(seeking ? 1 : 0); }
    // True for a seeking crawler, which then counts as not seeking until it looks again: the
    // one wake it is sent makes it look, and more would find it looking already.
    bool TakeSeeking(int index) { return m_seeking[Index(index)].exchange(0) != 0; }
    // True when every crawler below Count() has ended.
    bool CrawlIsOver() const;

    // Called on the thread of the crawler that ends last (null: nobody is told).
    void SetOnAllEnded(std::function<void()> onAllEnded);

  private:
    static std::size_t Index(int index) { return static_cast<std::size_t>(index); }

    std::atomic<int> m_count{DEFAULT_CRAWLERS};
    std::array<std::atomic<int>, MAX_CRAWLERS> m_alive{};
    std::array<std::atomic<int>, MAX_CRAWLERS> m_seeking{};
    std::atomic<int> m_living{0};
    std::mutex m_callbackMutex;
    std::function<void()> m_onAllEnded;  // under m_callbackMutex
};
