/*
 * Runs one crawler on its own thread, where Loop brackets the event loop with the crawler's first
 * and last steps, while other threads reach it through posted events and read its alive flag.
 */
#include "crawl/CrawlerThread.h"

#include <QThread>

#include "crawl/Crawler.h"
#include "crawl/CrawlerEvents.h"
#include "run/RunContext.h"

// The crawler's thread: its first and last steps, with the event loop between them.
class CrawlerThread::Loop : public QThread {
  public:
    explicit Loop(Crawler& crawler) : m_crawler(crawler) {}

  protected:
    void run() override {
        // Finish() runs even when Start() returns false, so the alive flag is cleared and Ended()
        // turns true either way.
        if (m_crawler.Start())
            exec();
        m_crawler.Finish();
    }

  private:
    Crawler& m_crawler;
};

CrawlerThread::CrawlerThread(RunContext& run, int index)
    : m_run(run),
      m_crawler(std::make_unique<Crawler>(run, index)),
      m_thread(std::make_unique<Loop>(*m_crawler)) {
    m_thread->setObjectName(QStringLiteral("crawler %1").arg(index));
    // Done before the thread starts, so that events posted to the crawler are handled by this
    // thread's loop.
    m_crawler->moveToThread(m_thread.get());
}

CrawlerThread::~CrawlerThread() {
    if (m_thread->isRunning())
        Stop();
    Join();
}

bool CrawlerThread::Start() {
    m_thread->start(QThread::LowPriority);
    // A crawler that has already run to its end by now was still started.
    return m_thread->isRunning() || m_thread->isFinished();
}

void CrawlerThread::Stop() {
    if (m_thread->isRunning())
        m_thread->setPriority(QThread::TimeCriticalPriority);
    PostCrawlerEvent(m_crawler.get(), CrawlerEvent::Stop);
}

void CrawlerThread::Wake() {
    PostCrawlerEvent(m_crawler.get(), CrawlerEvent::Wake);
}

bool CrawlerThread::Ended() const {
    return !m_run.crawlers.IsAlive(m_crawler->index());
}

void CrawlerThread::Join() {
    m_thread->wait();
}
