// A crawler: works through the running project's link table on a thread of its own. It
// takes the next queued link, starts a page load, waits (with a time limit)
// for the page to complete, starts the next link's load, and walks and records the page
// while that load waits for the network; a page that does not complete is reloaded with
// longer limits and finally marked failed. It ends
// by itself when nothing is queued and no other crawler is still on a page, or on
// CrawlerEvent::Stop.
//
// The object lives in its thread (CrawlerThread starts and owns both); its events and timers
// reach it through event().
#pragma once

#include <QEvent>
#include <QObject>

#include <memory>
#include <string>
#include <string_view>

#include "crawl/CrawlerEvents.h"
#include "crawl/PageLoad.h"

class RunContext;
class TransferLoop;

class Crawler : public QObject {
  public:
    Crawler(RunContext& run, int index);
    ~Crawler() override;

    // First step on the crawler's thread: asks itself for the first link.
    bool Start();
    // Last step on the crawler's thread, after its loop ended: clears its alive flag.
    int Finish();

    int index() const { return m_index; }

  protected:
    // Handles the crawler's own events and timers; every other event goes to QObject.
    bool event(QEvent* event) override;

  private:
    void TakeNextLink();
    void LoadCurrentLink();
    // Marks the link row failed, with the reason of its last attempt (FailureReasons.h).
    void MarkLinkFailed(int row, std::string_view reason);
    // Ends the link row without a page: status "F" (failed) or "O" (not to be loaded), with
    // the reason when the run keeps reasons.
    void EndLinkUnloaded(int row, const char* status, std::string_view reason);
    // The current load failed or did not start: its reason becomes the last attempt's.
    void NoteLoadFailure();
    // Walks and records the loaded page of the link row, then lets the link go; a page that
    // could not be walked marks its link failed.
    void WalkAndRecord(std::unique_ptr<PageLoad> page, int depth, int row);
    void OnPageLoaded(int load);
    void OnPageTimer();
    void HandleTimeout();
    void WaitForQueuedLinks(bool linksMayBeQueued);
    void HoldLink();     // the current link is taken: counted as in work
    void ReleaseLink();  // the current link is finished (or abandoned)
    void ReleaseLoad();
    void PostToSelf(CrawlerEvent type);
    void EndThread();
    void StopPageTimer();
    int NextLoadSerial() { return ++m_loads; }

    RunContext& m_run;
    const int m_index;

    bool m_loadStarted = false;
    bool m_holdsLink = false;
    std::string m_loadUrl;      // the URL loaded for the current link (credentials included)
    std::string m_linkUrl;      // the current link as stored
    std::string m_lastFailure;  // why the current link's last attempt failed
    std::unique_ptr<TransferLoop> m_transfers;  // the page loads' transfers, on this thread
    std::unique_ptr<PageLoad> m_load;
    int m_depth = 0;
    int m_row = 0;
    int m_pageTimer = 0;
    int m_pollTimer = 0;
    bool m_timedOut = false;
    int m_retries = -1;
    int m_serverWaits = 0;            // waits for a slow-down answer left to the current link
    bool m_waitingForServer = false;  // the page timer ends such a wait, not an attempt
    int m_timeout = 0;
    int m_loads = 0;
};
