// The document host of one load attempt of one page: it fetches the page off the crawler's
// thread, tells the crawler (WM_DOCCOMPLETE) when the page is complete or the load failed,
// and walks the page on request. Created, used and released on the crawler's thread.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "platform/Network.h"

class QObject;

// Result codes of the host's operations.
enum HostResult : int {
    HOST_OK = 0,
    HOST_PENDING = 1,     // the load has started and completes later
    HOST_FAIL = -1,       // the operation failed
    HOST_UNEXPECTED = -2  // not possible in this state (no complete page)
};

// Ready states as a document reports them.
enum ReadyState : int { READY_UNINITIALIZED = 0, READY_LOADING = 1, READY_COMPLETE = 4 };

class PageLoad {
  public:
    // crawler receives WM_DOCCOMPLETE carrying serial.
    PageLoad(QObject* crawler, int serial);
    ~PageLoad();
    PageLoad(const PageLoad&) = delete;
    PageLoad& operator=(const PageLoad&) = delete;

    // Keeps the URL to load (loadUrl, which may carry credentials) and the stored URL of the
    // link (what the page's references resolve against when the load is not redirected).
    HostResult CreateDocument(const std::string& loadUrl, const std::string& storedUrl);
    // Starts the load: http, https, ftp and file URLs, and plain local paths. news, mailto and
    // socks URLs fail without loading.
    HostResult LoadDocument();
    // Walks the complete page of the link with that depth and row index: records its links and
    // files, then sets the link's row to "O" (unless the run is being stopped).
    HostResult WalkDocument(int depth, int row);
    // Cancels a load still running and drops the page.
    void ReleaseDocument();

    int serial() const { return m_nSerial; }
    // True when the load ended without a page (transport failure, server error).
    bool LoadFailed() const { return m_bLoadFailed.load(); }

    std::atomic<int> m_lReadyState{READY_UNINITIALIZED};

  private:
    void OnPageFetched(PageResult result);

    QObject* m_pCrawler;
    const int m_nSerial;
    std::string m_pszUrl;
    std::string m_strStoredUrl;
    int m_nScheme = -1;
    std::atomic<bool> m_bLoadFailed{false};
    std::mutex m_mutex;  // guards m_page between the fetch thread and the crawler thread
    PageResult m_page;
    std::unique_ptr<PageFetch> m_pFetch;
};
