#include "crawl/Crawler.h"

#include <QThread>
#include <QTimerEvent>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>

#include "crawl/CandidateChecks.h"
#include "crawl/CrawlerEvents.h"
#include "crawl/PageAddress.h"
#include "crawl/ProjectRows.h"
#include "platform/Database.h"
#include "platform/FailureReasons.h"
#include "platform/RetryAfter.h"
#include "platform/TimerScale.h"
#include "platform/TransferLoop.h"
#include "run/RunContext.h"
#include "store/DataUnit.h"
#include "store/ReasonTable.h"

namespace {

constexpr int kFirstTimeLimitMs = 60000;
constexpr int kPollPeriodMs = 200;
constexpr int kStartLinkReloads = 3;  // five attempts in all
constexpr int kLinkReloads = 1;       // three attempts in all

// The time limit of the next attempt, given the reloads left before it.
int NextTimeLimit(int retries, bool startLink) {
    switch (retries) {
        case 3:
            return 120000;
        case 2:
            return 180000;
        case 1:
            return startLink ? 240000 : 120000;
        default:
            return startLink ? 300000 : 180000;
    }
}

enum class LinkChoice { None, Skip, Take };

// A link leaves work (walked, failed or abandoned): the frontier and the status the
// front-ends show count it out, and the crawlers waiting for links look again.
void LetLinkGo(RunContext& run, bool walked) {
    --run.links.inWork;
    --run.status.pagesInWork;
    if (walked)
        ++run.status.pagesWalked;
    run.WakeWaitingCrawlers();
}

// A recording that ended without walking its page (it was never complete).
constexpr std::string_view kReasonNotWalked = "page not complete";

}  // namespace

Crawler::Crawler(RunContext& run, int index) : m_run(run), m_index(index) {}

Crawler::~Crawler() = default;

bool Crawler::Start() {
    m_depth = 0;
    m_transfers = std::make_unique<TransferLoop>();
    // The crawlers read the link table on the store's shared reading connection (their writes
    // go through its writing connection). Opening it derives the key where none is kept, which
    // takes a while: it is opened here, at the start, instead of under the frontier's lock at
    // the first link. A connection that cannot be opened now is tried again at its first use.
    DataUnit([this] { m_run.store.ReadShared([](Database&) {}); });
    PostToSelf(CrawlerEvent::TakeNext);
    return true;
}

int Crawler::Finish() {
    StopPageTimer();
    if (m_pollTimer != 0)
        killTimer(m_pollTimer);
    m_pollTimer = 0;
    ReleaseLoad();
    m_transfers.reset();  // on the thread that drove it
    ReleaseLink();
    m_run.crawlers.MarkSeeking(m_index, false);
    m_run.crawlers.MarkEnded(m_index);
    if (m_run.crawlers.CrawlIsOver()) {
        m_run.WakeScheduler();  // it ends the project without waiting for its next tick
        // The pages' rows are all written: their log is copied while the downloads go on.
        m_run.store.CheckpointSoon();
    }
    return 0;
}

bool Crawler::event(QEvent* event) {
    ReceiveEvent(event);
    switch (static_cast<int>(event->type())) {
        case static_cast<int>(CrawlerEvent::TakeNext):
            if (!m_run.StopRequested())
                TakeNextLink();
            return true;
        case static_cast<int>(CrawlerEvent::PageLoaded):
            if (auto* notice = dynamic_cast<CrawlerNotice*>(event))
                OnPageLoaded(notice->load());
            return true;
        case static_cast<int>(CrawlerEvent::Wake):
            if (m_pollTimer != 0) {
                killTimer(m_pollTimer);
                m_pollTimer = 0;
                PostToSelf(CrawlerEvent::TakeNext);
            }
            return true;
        case static_cast<int>(CrawlerEvent::Stop):
            ReleaseLoad();
            EndThread();
            return true;
        case QEvent::Timer: {
            const int id = static_cast<QTimerEvent*>(event)->timerId();
            if (id != 0 && id == m_pageTimer) {
                OnPageTimer();
                return true;
            }
            if (id != 0 && id == m_pollTimer) {
                killTimer(m_pollTimer);
                m_pollTimer = 0;
                PostToSelf(CrawlerEvent::TakeNext);
                return true;
            }
            return QObject::event(event);
        }
        default:
            return QObject::event(event);
    }
}

void Crawler::TakeNextLink() {
    // Seeking before the frontier is read: a wake for links added after this read is posted,
    // and arrives once the poll timer runs.
    m_run.crawlers.MarkSeeking(m_index, true);
    LinkChoice choice = LinkChoice::None;
    bool linksMayBeQueued = false;
    bool scanned = false;
    int skippedRow = 0;
    {
        LinkFrontier& links = m_run.links;
        const std::lock_guard lock(links.mutex);
        if (m_run.StopRequested())
            return;
        const ProjectRecord& project = m_run.project;
        LinkScan scan;
        if (const LinkFrontier::AddedLink* added = links.AddedAtPosition()) {
            scan.queued = QueuedLink{links.position.load(), added->url, added->depth};
            scanned = true;
        } else {
            scanned = RunReadUnit(m_run.failure, [&] {
                m_run.store.ReadShared([&](Database& db) {
                    scan = ScanForQueuedLink(db, project.title, links.position.load());
                });
            });
        }
        links.position += scan.rowsPassed;
        if (scan.queued && links.position.load() < links.count.load()) {
            m_loadUrl = LoadUrlFor(scan.queued->url, project);
            // The length limit is the stored URL's: credentials do not count.
            if (scan.queued->depth == project.depth || !FitsLength(scan.queued->url)) {
                choice = LinkChoice::Skip;
                skippedRow = links.position.load();
            } else {
                choice = LinkChoice::Take;
                m_linkUrl = scan.queued->url;
                m_lastFailure.clear();
                m_depth = scan.queued->depth;
                m_row = links.position.load();
                HoldLink();
                m_run.crawlers.MarkSeeking(m_index, false);
            }
            ++links.position;
        }
        linksMayBeQueued = links.AnyLinkQueued();
    }
    if (m_run.StopRequested())
        return;
    switch (choice) {
        case LinkChoice::Take:
            // Outside the frontier's lock: the first question about a site fetches its
            // robots.txt.
            if (!m_run.robots.Allows(m_linkUrl)) {
                if (m_run.StopRequested())
                    return;
                EndLinkUnloaded(m_row, "O", kReasonRobots);
                ReleaseLink();
                PostToSelf(CrawlerEvent::TakeNext);
                break;
            }
            if (m_run.StopRequested())
                return;
            m_timeout = kFirstTimeLimitMs;
            m_retries = m_row == 0 ? kStartLinkReloads : kLinkReloads;
            m_serverWaits = kMostServerWaits;
            m_waitingForServer = false;
            LoadCurrentLink();
            break;
        case LinkChoice::Skip:
            // Outside the frontier's lock, which a commit of the store's writers may take.
            if (RunWriteUnit(m_run.failure, [&] {
                    m_run.store.Write([&](Database& db) {
                        SetLinkStatus(db, m_run.project.title, skippedRow, "O");
                    });
                }))
                --m_run.status.queued;
            PostToSelf(CrawlerEvent::TakeNext);
            break;
        case LinkChoice::None:
            // A table that cannot be read is read again later; a failure that repeats stops
            // the run.
            if (scanned)
                WaitForQueuedLinks(linksMayBeQueued);
            else
                m_pollTimer = startTimer(ScaledMilliseconds(kPollPeriodMs));
            break;
    }
}

// Nothing to take: another crawler may still be on a page that queues more links. When no
// crawler holds a page, nothing can queue more, whatever the table still says; while one
// does, its link is still queued (LinkFrontier::AnyLinkQueued), so there is no table to read.
void Crawler::WaitForQueuedLinks(bool linksMayBeQueued) {
    if (!linksMayBeQueued) {
        EndThread();
        return;
    }
    m_pollTimer = startTimer(ScaledMilliseconds(kPollPeriodMs));
}

void Crawler::LoadCurrentLink() {
    m_load = std::make_unique<PageLoad>(m_run, this, NextLoadSerial(), *m_transfers);
    if (m_load->Prepare(m_loadUrl, m_linkUrl) != LoadResult::Ok) {
        ReleaseLoad();
        MarkLinkFailed(m_row, kReasonEmptyUrl);  // the only URL a load refuses
        ReleaseLink();
        PostToSelf(CrawlerEvent::TakeNext);
        return;
    }
    if (m_serverWaits > 0)
        m_load->WaitForSlowServers();
    const LoadResult result = m_load->Start();
    if (result == LoadResult::Failed)
        NoteLoadFailure();
    StopPageTimer();
    m_pageTimer = startTimer(ScaledMilliseconds(m_timeout));
    m_timedOut = false;
    // A load that did not start is retried when the page timer fires.
    m_loadStarted = result == LoadResult::Ok || result == LoadResult::Pending;
}

void Crawler::OnPageLoaded(int load) {
    if (m_run.StopRequested() || m_timedOut || !m_load)
        return;
    if (m_load->serial() != load)
        return;  // from a load that has been replaced
    if (const std::optional<std::chrono::seconds> wait = m_load->ServerWait()) {
        // The server asked to slow down: the same attempt again once the wait is over.
        StopPageTimer();
        ReleaseLoad();
        --m_serverWaits;
        m_waitingForServer = true;
        m_pageTimer = startTimer(ScaledMilliseconds(static_cast<int>(wait->count()) * 1000));
        return;
    }
    if (m_load->LoadFailed()) {
        // The server or the transport failed: this attempt is over without waiting.
        StopPageTimer();
        NoteLoadFailure();
        HandleTimeout();
        return;
    }
    if (m_load->Status() != LoadStatus::Complete)
        return;
    StopPageTimer();
    if (!m_loadStarted) {
        MarkLinkFailed(m_row, m_lastFailure);
        ReleaseLoad();
        ReleaseLink();
        PostToSelf(CrawlerEvent::TakeNext);
        return;
    }
    // The page's link goes with the page. While no host limits the run, the next link's load
    // starts at once, so it goes first: recording this page then no longer delays it. A load
    // that may wait for its host goes after, so that the wait does not hold back this page's
    // links.
    std::unique_ptr<PageLoad> page = std::move(m_load);
    const int depth = m_depth;
    const int row = m_row;
    m_holdsLink = false;
    const bool nextFirst = !m_run.hosts.Limited();
    if (nextFirst && !m_run.StopRequested())
        TakeNextLink();
    WalkAndRecord(std::move(page), depth, row);
    if (!nextFirst)
        PostToSelf(CrawlerEvent::TakeNext);
}

void Crawler::NoteLoadFailure() {
    m_lastFailure = m_load ? m_load->FailureReason() : std::string();
    if (m_lastFailure.empty())
        m_lastFailure = std::string(kReasonNoAnswer);
}

// The page is walked and recorded here, on the crawler's thread, after its next load has
// started (while no host limits the run): the walk then overlaps that load's network wait,
// where handing the page to another thread and back cost two thread wake-ups a page. The
// link goes with the page, still counted in work, and is let go once the page is recorded,
// which wakes the crawlers waiting for the links it queued; a page that could not be walked
// marks its link failed first.
void Crawler::WalkAndRecord(std::unique_ptr<PageLoad> page, int depth, int row) {
    const LoadResult result = page->Walk(depth, row);
    page.reset();
    if (result != LoadResult::Ok)
        MarkLinkFailed(row, kReasonNotWalked);
    LetLinkGo(m_run, result == LoadResult::Ok);
}

void Crawler::OnPageTimer() {
    StopPageTimer();
    if (m_run.StopRequested())
        return;
    if (m_waitingForServer) {
        m_waitingForServer = false;
        LoadCurrentLink();
        return;
    }
    // A load that never started keeps the reason it did not start for.
    if (m_loadStarted)
        m_lastFailure = std::string(kReasonTimedOut);
    HandleTimeout();
}

// The current attempt is over without a page: reload with the next time limit, or give up.
void Crawler::HandleTimeout() {
    m_timedOut = true;
    ReleaseLoad();
    if (m_retries >= 0) {
        m_timeout = NextTimeLimit(m_retries, m_row == 0);
        --m_retries;
        LoadCurrentLink();
        return;
    }
    MarkLinkFailed(m_row, m_lastFailure);
    ReleaseLink();
    PostToSelf(CrawlerEvent::TakeNext);
}

void Crawler::MarkLinkFailed(int row, std::string_view reason) {
    EndLinkUnloaded(row, "F", reason);
}

// The status and the reason are committed together, by the store's writing connection.
void Crawler::EndLinkUnloaded(int row, const char* status, std::string_view reason) {
    if (RunWriteUnit(m_run.failure, [&] {
            m_run.store.Write([&](Database& db) {
                SetLinkStatus(db, m_run.project.title, row, status);
                if (m_run.keepsReasons && !reason.empty())
                    RecordLinkFailure(db, m_run.project.title, row, reason);
            });
        }))
        --m_run.status.queued;
}

void Crawler::StopPageTimer() {
    if (m_pageTimer != 0)
        killTimer(m_pageTimer);
    m_pageTimer = 0;
}

void Crawler::HoldLink() {
    m_holdsLink = true;
    ++m_run.links.inWork;
    ++m_run.status.pagesInWork;
}

void Crawler::ReleaseLink() {
    if (!m_holdsLink)
        return;
    m_holdsLink = false;
    LetLinkGo(m_run, false);
}

void Crawler::ReleaseLoad() {
    if (!m_load)
        return;
    m_load->Release();
    m_load.reset();
}

void Crawler::PostToSelf(CrawlerEvent type) {
    PostCrawlerEvent(this, type);
}

void Crawler::EndThread() {
    thread()->exit(0);
}
