// The events a crawler handles on its own thread, posted to it from any thread.
#pragma once

#include <QCoreApplication>
#include <QEvent>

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
// notice from a load that has since been replaced is recognised.
class CrawlerNotice : public QEvent {
  public:
    explicit CrawlerNotice(CrawlerEvent type, int load = 0)
        : QEvent(EventType(type)), m_load(load) {}
    int load() const { return m_load; }

  private:
    int m_load;
};

// Posts an event to a crawler (from any thread); the crawler's thread handles it.
inline void PostCrawlerEvent(QObject* crawler, CrawlerEvent type, int load = 0) {
    QCoreApplication::postEvent(crawler, new CrawlerNotice(type, load));
}
