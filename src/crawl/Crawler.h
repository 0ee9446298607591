// A crawler: works through the running project's link table on a thread of its own. It
// takes the next queued link, loads its page into a document host, waits (with a time limit)
// for the page to complete, walks it and marks the link done; a page that does not complete
// is reloaded with longer limits and finally marked failed. It ends by itself when nothing
// is queued and no other crawler is still on a page, or on WM_CRAWLERSTOP.
//
// The object lives in its thread (CrawlerThread starts and owns both); every message and
// timer reaches it through event(), whose dispatcher is PreTranslateMessage.
#pragma once

#include <QEvent>
#include <QObject>

#include <memory>
#include <string>

#include "crawl/PageLoad.h"

class Crawler : public QObject {
  public:
    explicit Crawler(int index);
    ~Crawler() override;

    // First step on the crawler's thread: asks itself for the first link.
    bool InitInstance();
    // Last step on the crawler's thread, after its loop ended: clears its alive flag.
    int ExitInstance();
    // Handles the crawler's messages and timers; false for every other event.
    bool PreTranslateMessage(QEvent* event);

    const int m_nIndex;

  protected:
    bool event(QEvent* event) override;

  private:
    void TakeNextLink();
    void LoadCurrentLink();
    void MarkLinkFailed();
    void OnDocComplete(int document);
    void OnPageTimer();
    void HandleTimeout();
    void WaitForQueuedLinks(bool othersOnPages);
    void HoldLink();     // the current link is taken: counted as in work
    void ReleaseLink();  // the current link is finished (or abandoned)
    void ReleaseLoad();
    void PostToSelf(QEvent::Type type);
    void EndThread();
    void StopPageTimer();
    int NextDocumentSerial() { return ++m_nDocuments; }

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
    int m_nDocuments = 0;
};
