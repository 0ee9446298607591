#include "crawl/CrawlerThread.h"

#include <QThread>

#include "crawl/Crawler.h"
#include "crawl/CrawlerEvents.h"
#include "store/RunState.h"

// The crawler's thread: its first and last steps, with the event loop between them.
class CrawlerThread::Loop : public QThread {
  public:
    explicit Loop(Crawler& crawler) : m_crawler(crawler) {}

  protected:
    void run() override {
        if (m_crawler.Start())
            exec();
        m_crawler.Finish();
    }

  private:
    Crawler& m_crawler;
};

CrawlerThread::CrawlerThread(int index)
    : m_pCrawler(std::make_unique<Crawler>(index)), m_pThread(std::make_unique<Loop>(*m_pCrawler)) {
    m_pThread->setObjectName(QStringLiteral("crawler %1").arg(index));
    m_pCrawler->moveToThread(m_pThread.get());
}

CrawlerThread::~CrawlerThread() {
    if (m_pThread->isRunning())
        Stop();
    Join();
}

bool CrawlerThread::Start() {
    m_pThread->start(QThread::LowPriority);
    return m_pThread->isRunning() || m_pThread->isFinished();
}

void CrawlerThread::Stop() {
    if (m_pThread->isRunning())
        m_pThread->setPriority(QThread::TimeCriticalPriority);
    PostCrawlerEvent(m_pCrawler.get(), CrawlerEvent::Stop);
}

void CrawlerThread::Wake() {
    PostCrawlerEvent(m_pCrawler.get(), CrawlerEvent::Wake);
}

bool CrawlerThread::Ended() const {
    return g_CrawlerAlive[m_pCrawler->m_nIndex].load() == 0;
}

void CrawlerThread::Join() {
    m_pThread->wait();
}
