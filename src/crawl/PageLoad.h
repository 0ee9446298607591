// One load attempt of one page: it fetches the page through the crawler's transfer loop (a
// local file off the crawler's thread), tells the crawler (CrawlerEvent::PageLoaded) when the
// page is complete or the load failed, and walks the page on request. Created, started and
// released on the crawler's thread; a complete page may be walked and let go elsewhere.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/Network.h"
#include "run/HostLimiter.h"

class QObject;
class RunContext;
class TransferLoop;

// What an operation of a page load returns.
enum class LoadResult {
    Ok,
    Pending,     // the load has started and completes later
    Failed,      // the operation failed
    NotComplete  // not possible in this state (no complete page)
};

// How far the load of the page has come.
enum class LoadStatus { NotStarted, Loading, Complete };

class PageLoad {
  public:
    // crawler receives CrawlerEvent::PageLoaded carrying serial; the page is recorded for run.
    // Pages from servers come through transfers, the loop of the crawler's thread.
    PageLoad(RunContext& run, QObject* crawler, int serial, TransferLoop& transfers);
    ~PageLoad();
    PageLoad(const PageLoad&) = delete;
    PageLoad& operator=(const PageLoad&) = delete;

    // Keeps the URL to load (loadUrl, which may carry credentials) and the stored URL of the
    // link (what the page's references resolve against when the load is not redirected).
    LoadResult Prepare(const std::string& loadUrl, const std::string& storedUrl);
    // Starts the load: http, https, ftp and file URLs, and plain local paths. news, mailto and
    // socks URLs fail without loading. A load from a server first waits for a place at its
    // host (the run's host limits); a stop ends that wait and the load fails.
    LoadResult Start();
    // Walks the complete page of the link with that depth and row index: records its links and
    // files and sets the link's row to "O" in one transaction (the "O" not when the run is
    // being stopped).
    LoadResult Walk(int depth, int row);
    // Before Start: a server that asks to slow down (429 or 503 with a readable Retry-After)
    // makes the load fail with the wait it asked for (ServerWait), instead of the answer
    // being taken as it is.
    void WaitForSlowServers() { m_waitForSlowServers = true; }
    // The wait a server asked for when it refused the page; nullopt otherwise.
    std::optional<std::chrono::seconds> ServerWait() const;
    // Cancels a load still running and drops the page.
    void Release();

    int serial() const { return m_serial; }
    // True when the load ended without a page (transport failure, server error).
    bool LoadFailed() const { return m_loadFailed.load(); }
    // Why the load failed or did not start (FailureReasons.h); for a complete page the error
    // status it was answered with ("404"); "" otherwise.
    std::string FailureReason() const;

    LoadStatus Status() const { return m_status.load(); }

  private:
    void OnPageFetched(PageResult result);

    std::atomic<LoadStatus> m_status{LoadStatus::NotStarted};
    RunContext& m_run;
    QObject* m_crawler;
    const int m_serial;
    TransferLoop& m_transfers;
    std::string m_url;
    std::string m_storedUrl;
    int m_scheme = -1;
    std::atomic<bool> m_loadFailed{false};
    mutable std::mutex m_mutex;  // guards m_page between the fetch thread and the crawler thread
    PageResult m_page;
    std::optional<std::chrono::seconds> m_serverWait;  // under m_mutex
    HostLimiter::Place m_place;                        // under m_mutex; held while the page loads
    bool m_waitForSlowServers = false;
    std::unique_ptr<PageFetch> m_fetch;
};
