// The crawler threads' messages: custom event types whose numbers are the message values.
#pragma once

#include <QCoreApplication>
#include <QEvent>

inline constexpr QEvent::Type WM_DOCCOMPLETE = static_cast<QEvent::Type>(1025);
inline constexpr QEvent::Type WM_CRAWLNEXT = static_cast<QEvent::Type>(1026);
inline constexpr QEvent::Type WM_CRAWLERSTOP = static_cast<QEvent::Type>(1032);
// Our own: a crawler that polls for queued links looks again at once (another crawler has
// just finished a page, which may have queued links or ended the crawl). The poll timer
// stays the fallback, so a wake that is lost costs only time.
inline constexpr QEvent::Type WM_CRAWLWAKE = static_cast<QEvent::Type>(QEvent::User + 100);

// A crawler message. WM_DOCCOMPLETE carries the serial number of the document host that
// sent it, so a notice from a host that has since been replaced is recognised.
class CrawlerMessage : public QEvent {
  public:
    explicit CrawlerMessage(QEvent::Type type, int document = 0)
        : QEvent(type), m_nDocument(document) {}
    int document() const { return m_nDocument; }

  private:
    int m_nDocument;
};

// Posts a message to a crawler (from any thread); the crawler's thread handles it.
inline void PostCrawlerMessage(QObject* crawler, QEvent::Type type, int document = 0) {
    QCoreApplication::postEvent(crawler, new CrawlerMessage(type, document));
}
