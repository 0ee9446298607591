// A crawler: works through the running project's link table on a thread of its own. It
// takes the next queued link, starts a page load, waits (with a time limit)
// for the page to complete, walks it and marks the link done; a page that does not complete
// is reloaded with longer limits and finally marked failed. It ends by itself when nothing
// is queued and no other crawler is still on a page, or on CrawlerEvent::Stop.
//
// The object lives in its thread (CrawlerThread starts and owns both); its events and timers
// reach it through event().
#pragma once

#include <QEvent>
#include <QObject>

#include <memory>
#include <string>

#include "crawl/CrawlerEvents.h"
#include "crawl/PageLoad.h"

class Crawler : public QObject {
  public:
    explicit Crawler(int index);
    ~Crawler() override;

    // First step on the crawler's thread: asks itself for the first link.
    bool Start();
    // Last step on the crawler's thread, after its loop ended: clears its alive flag.
    int Finish();

    const int m_nIndex;

  protected:
    // Handles the crawler's own events and timers; every other event goes to QObject.
    bool event(QEvent* event) override;

  private:
    void TakeNextLink();
    void LoadCurrentLink();
    void MarkLinkFailed();
    void OnPageLoaded(int load);
    void OnPageTimer();
    void HandleTimeout();
    void WaitForQueuedLinks(bool othersOnPages);
    void HoldLink();     // the current link is taken: counted as in work
    void ReleaseLink();  // the current link is finished (or abandoned)
    void ReleaseLoad();
    void PostToSelf(CrawlerEvent type);
    void EndThread();
    void StopPageTimer();
    int NextLoadSerial() { return ++m_nLoads; }

    bool m_bLoadStarted = false;
    bool m_bHoldsLink = false;
    std::string m_szUrl;       // the URL loaded for the current link (credentials included)
    std::string m_strLinkUrl;  // the current link as stored
    std::unique_ptr<PageLoad> m_pLoad;
    int m_nDepth = 0;
    int m_nRow = 0;
    int m_nPageTimer = 0;
    int m_nPollTimer = 0;
    bool m_bTimedOut = false;
    bool m_bWalking = false;
    int m_nRetries = -1;
    int m_nTimeout = 0;
    int m_nLoads = 0;
};
