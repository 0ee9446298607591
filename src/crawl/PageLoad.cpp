#include "crawl/PageLoad.h"

#include "crawl/CrawlerEvents.h"
#include "crawl/PageAddress.h"
#include "crawl/PageRecorder.h"
#include "crawl/ProjectRows.h"
#include "platform/PageWalk.h"
#include "platform/Url.h"
#include "store/DataUnit.h"
#include "store/ProjectRecord.h"
#include "store/RunState.h"

PageLoad::PageLoad(QObject* crawler, int serial) : m_pCrawler(crawler), m_nSerial(serial) {}

PageLoad::~PageLoad() {
    ReleaseDocument();
}

LoadResult PageLoad::CreateDocument(const std::string& loadUrl, const std::string& storedUrl) {
    m_pszUrl = loadUrl;
    m_strStoredUrl = storedUrl;
    m_nScheme = loadUrl.empty() ? SCHEME_INVALID : SchemeOf(loadUrl);
    return loadUrl.empty() ? LoadResult::Failed : LoadResult::Ok;
}

LoadResult PageLoad::LoadDocument() {
    if (m_nScheme == SCHEME_NEWS || m_nScheme == SCHEME_MAILTO || m_nScheme == SCHEME_SOCKS) {
        return LoadResult::Failed;
    }
    m_status.store(LoadStatus::Loading);
    m_pFetch =
        PageFetch::Start(m_pszUrl, [this](PageResult result) { OnPageFetched(std::move(result)); });
    return m_pFetch ? LoadResult::Pending : LoadResult::Failed;
}

// Runs on the fetch's thread.
void PageLoad::OnPageFetched(PageResult result) {
    const bool failed = result.outcome == PageResult::Outcome::Failed;
    {
        const std::lock_guard lock(m_mutex);
        m_page = std::move(result);
        if (m_page.outcome == PageResult::Outcome::NotHtml)
            m_page.body.clear();
    }
    m_bLoadFailed.store(failed);
    if (!failed)
        m_status.store(LoadStatus::Complete);
    PostCrawlerEvent(m_pCrawler, CrawlerEvent::PageLoaded, m_nSerial);
}

LoadResult PageLoad::WalkDocument(int depth, int row) {
    if (m_status.load() != LoadStatus::Complete)
        return LoadResult::NotComplete;
    WalkedPage walked;
    {
        const std::lock_guard lock(m_mutex);
        if (!m_page.body.empty()) {
            // Not redirected: the stored address, so no credentials reach the resolved URLs.
            const std::string& reached =
                m_page.finalUrl == m_pszUrl ? m_strStoredUrl : m_page.finalUrl;
            // A stop or pause ends even the parse of a big page at once.
            walked = WalkPage(m_page.body, m_page.contentType, WalkBaseFor(m_strStoredUrl, reached),
                              WalkLimits{.stop = &g_bStop});
            m_page.body = std::string();  // not needed while the page is recorded
        }
    }
    const ProjectRecord& project = g_CurrentProject;
    RecordPage(walked, project, depth, row);
    if (g_bStop.load() == 0) {
        if (RunWriteUnit([&] { SetLinkStatus(project.title, row, "O"); }))
            --g_nQueued;
    }
    return LoadResult::Ok;
}

void PageLoad::ReleaseDocument() {
    if (m_pFetch) {
        m_pFetch->Cancel();
        m_pFetch.reset();
    }
    const std::lock_guard lock(m_mutex);
    m_page = PageResult{};
}
