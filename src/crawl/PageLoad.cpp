/*
 * Carries one load attempt from URL to recorded page. Prepare() keeps the addresses, Start() takes
 * a place at the host and begins the fetch, and OnPageFetched() stores the result and notifies the
 * crawler. Walk() then parses the page and hands it to the recorder. The atomic status tells
 * whether there is a page to walk, while the mutex guards the result, the server's wait and the
 * host place.
 */
#include "crawl/PageLoad.h"

#include "crawl/CandidateChecks.h"
#include "crawl/CrawlerEvents.h"
#include "crawl/PageAddress.h"
#include "crawl/PageRecorder.h"
#include "platform/FailureReasons.h"
#include "platform/PageWalk.h"
#include "platform/RetryAfter.h"
#include "platform/Url.h"
#include "run/RunContext.h"

PageLoad::PageLoad(RunContext& run, QObject* crawler, int serial, TransferLoop& transfers)
    : m_run(run), m_crawler(crawler), m_serial(serial), m_transfers(transfers) {}

PageLoad::~PageLoad() {
    Release();
}

LoadResult PageLoad::Prepare(const std::string& loadUrl, const std::string& storedUrl) {
    m_url = loadUrl;
    m_storedUrl = storedUrl;
    m_scheme = loadUrl.empty() ? SCHEME_INVALID : SchemeOf(loadUrl);
    return loadUrl.empty() ? LoadResult::Failed : LoadResult::Ok;
}

LoadResult PageLoad::Start() {
    // No PageLoaded event follows for these schemes, so the caller must act on the returned
    // Failed.
    if (m_scheme == SCHEME_NEWS || m_scheme == SCHEME_MAILTO || m_scheme == SCHEME_SOCKS) {
        const std::lock_guard lock(m_mutex);
        m_page.failure = std::string(kReasonUnsupportedProtocol);
        return LoadResult::Failed;
    }
    // A page from a server waits for a place at its host; the page's time limit starts once
    // it has one.
    if (m_scheme == SCHEME_HTTP || m_scheme == SCHEME_HTTPS || m_scheme == SCHEME_FTP) {
        // This blocks the crawler's thread until a place is free or the run stops, so m_mutex is
        // not held meanwhile.
        HostLimiter::Place place = m_run.hosts.Take(HostKeyOf(m_url), m_run.stop.Token());
        if (!place)
            return LoadResult::Failed;
        const std::lock_guard lock(m_mutex);
        m_place = std::move(place);
    }
    // Set before the fetch starts: a local file may complete on another thread before Start()
    // returns, and a later store would overwrite Complete.
    m_status.store(LoadStatus::Loading);
    m_fetch = PageFetch::Start(
        m_url, [this](PageResult result) { OnPageFetched(std::move(result)); }, m_transfers);
    if (!m_fetch) {
        const std::lock_guard lock(m_mutex);
        m_place.Release();
    }
    return m_fetch ? LoadResult::Pending : LoadResult::Failed;
}

// Runs on the crawler's thread, or for a local file on the fetch's.
void PageLoad::OnPageFetched(PageResult result) {
    const std::optional<std::chrono::seconds> serverWait =
        m_waitForSlowServers
            ? SlowDownWait(result.status, result.retryAfter, std::chrono::system_clock::now())
            : std::nullopt;
    // The refusal is turned into a failed load. A 429 with a readable Retry-After thus sets
    // LoadFailed() and ServerWait(), and its body is never walked; without WaitForSlowServers()
    // the same answer keeps the outcome the fetch gave it.
    if (serverWait) {
        m_run.hosts.SlowDown(HostKeyOf(m_url));
        result.outcome = PageResult::Outcome::Failed;
        result.body.clear();
    }
    const bool failed = result.outcome == PageResult::Outcome::Failed;
    {
        const std::lock_guard lock(m_mutex);
        m_place.Release();  // the transfer has ended
        m_serverWait = serverWait;
        m_page = std::move(result);
        // Not a failure: the status still becomes Complete, and Walk() records a page without
        // links so that its row can be ended.
        if (m_page.outcome == PageResult::Outcome::NotHtml)
            m_page.body.clear();
    }
    m_loadFailed.store(failed);
    // Stored after the page and before the event, so whoever sees Complete finds the result in
    // place. A failed load stays at Loading, which makes Walk() return NotComplete.
    if (!failed)
        m_status.store(LoadStatus::Complete);
    PostCrawlerEvent(m_crawler, CrawlerEvent::PageLoaded, m_serial);
}

LoadResult PageLoad::Walk(int depth, int row) {
    if (m_status.load() != LoadStatus::Complete)
        return LoadResult::NotComplete;
    WalkedPage walked;
    std::string failure;
    {
        const std::lock_guard lock(m_mutex);
        failure = m_page.failure;
        if (!m_page.body.empty()) {
            // Not redirected: the stored address, so no credentials reach the resolved URLs.
            const std::string& reached = m_page.finalUrl == m_url ? m_storedUrl : m_page.finalUrl;
            // A stop or pause ends even the parse of a big page at once.
            walked =
                WalkPage(m_page.body, m_page.contentType, WalkBaseFor(m_storedUrl, reached),
                         WalkLimits{.stop = &m_run.stop.Flag(),
                                    .withText = UsesFilterText(m_run.project),
                                    .responsivePictures = WantsResponsivePictures(m_run.project)});
            m_page.body = std::string();  // not needed while the page is recorded
        }
    }
    // Called after the lock is released, since recording waits for the link table's lock and the
    // database. The body is gone by now, so a second Walk() would record a page without links.
    RecordPage(m_run, std::move(walked), depth, row, failure);
    return LoadResult::Ok;
}

std::optional<std::chrono::seconds> PageLoad::ServerWait() const {
    const std::lock_guard lock(m_mutex);
    return m_serverWait;
}

std::string PageLoad::FailureReason() const {
    const std::lock_guard lock(m_mutex);
    return m_page.failure;
}

void PageLoad::Release() {
    // The fetch is cancelled before m_mutex is taken, because OnPageFetched() locks it too.
    // Afterwards FailureReason() is empty, while LoadFailed() and ServerWait() keep their values.
    if (m_fetch) {
        m_fetch->Cancel();
        m_fetch.reset();
    }
    const std::lock_guard lock(m_mutex);
    m_place.Release();  // a load cancelled before its answer
    m_page = PageResult{};
}
