// The events a crawler handles on its own thread, posted to it from any thread.
#pragma once

#include <QEvent>

#include <atomic>

#include "platform/PostedEvent.h"

enum class CrawlerEvent : int {
    // A page load ended (complete or failed); carries the serial number of the load.
    PageLoaded = QEvent::User + 25,
    // Take the next queued link.
    TakeNext = QEvent::User + 26,
    // End the crawler's thread.
    Stop = QEvent::User + 32,
    // A crawler that polls for queued links looks again at once (another crawler has just
    // finished a page, which may have queued links or ended the crawl). The poll timer stays
    // the fallback, so a wake that is lost costs only time.
    Wake = QEvent::User + 100,
};

inline QEvent::Type EventType(CrawlerEvent event) {
    return static_cast<QEvent::Type>(event);
}

// A crawler event. PageLoaded carries the serial number of the page load that sent it, so a
// notice from a load that has since been replaced is recognised. The number is made on the
// posting thread and read on the crawler's: it is published with release and read with
// acquire, so the handover is ordered by the notice itself and not only by Qt's event queue.
class CrawlerNotice : public QEvent {
  public:
    explicit CrawlerNotice(CrawlerEvent type, int load = 0) : QEvent(EventType(type)) {
        m_load.store(load, std::memory_order_release);
    }
    int load() const { return m_load.load(std::memory_order_acquire); }

  private:
    std::atomic<int> m_load{0};
};

// Posts an event to a crawler (from any thread); the crawler's thread handles it.
inline void PostCrawlerEvent(QObject* crawler, CrawlerEvent type, int load = 0) {
    PostEvent(crawler, new CrawlerNotice(type, load));
}
