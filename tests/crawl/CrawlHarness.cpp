/*
 * Prepares a test project in a temporary data folder, runs a crawler pool on it and reads its link
 * and file tables back as plain values. Prepare comes first, because Start begins its run on the
 * workspace's current project, and waiting or stopping needs the pool that Start creates. Whether
 * a crawl is over is read from the run's context, not from the pool, and Links and Files query the
 * database, so results can still be read once the pool is gone.
 */
#include "CrawlHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "crawl/CrawlerPool.h"
#include "platform/Database.h"
#include "store/ProjectTables.h"
#include "support/TestStore.h"

namespace {

// Page time limits of 0.6 to 3 s instead of 60 to 300 s; set before any timer is read.
const bool kTimersScaled = [] { return setenv("FENNWICK_TIMER_SCALE", "0.01", 1) == 0; }();

constexpr char kTitle[] = "site";

}  // namespace

void PrintTo(const LinkRowValues& row, std::ostream* out) {
    *out << "{" << row.url << " " << row.status << " head " << row.head << " tail " << row.tail
         << " depth " << row.depth << " ID " << row.id << "}";
}

void PrintTo(const FileRowValues& row, std::ostream* out) {
    *out << "{" << row.url << " " << row.status << " ID " << row.id << "}";
}

CrawlHarness::CrawlHarness() {
    (void)kTimersScaled;
}

CrawlHarness::~CrawlHarness() {
    // Without a Start there is no pool and so nothing to stop.
    if (m_pool && !CrawlIsOver())
        Stop();
    m_pool.reset();
}

ProjectRecord& CrawlHarness::Prepare(const std::string& startUrl) {
    m_dir.CreateTestProject(kTitle, startUrl, m_dir.file("download"));
    ProjectRecord& project = m_dir.workspace().currentProject;
    project.pictureFilter = 0;
    for (FileType& type : project.fileTypes)
        type.enabled = 0;
    project.minimumKb = 0;
    project.maximumKb = 0;
    project.depth = 2;
    project.linkScope = SCAN_ALL;
    return project;
}

void CrawlHarness::Start(int crawlers) {
    // The pool of an earlier Start goes before the next run begins, as it was built on the run's
    // context.
    m_pool.reset();
    RunContext& run = m_run.Begin(m_dir.workspace().currentProject);
    // One link, the start page with ID 1, is queued and not yet taken; no file has an ID, so the
    // first one found gets 1.
    run.links.position.store(0);
    run.links.count.store(1);
    run.status.queued.store(1);
    run.files.lastFileID.store(0);
    run.links.lastLinkID.store(1);
    m_pool = std::make_unique<CrawlerPool>(run);
    ASSERT_TRUE(m_pool->Start(crawlers));
}

bool CrawlHarness::WaitUntilOver(std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!CrawlIsOver()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    m_pool->JoinEnded();
    return true;
}

void CrawlHarness::ReleasePool() {
    m_pool.reset();
}

// The result of the wait is dropped, so a caller that needs the end confirmed asks CrawlIsOver
// afterwards.
void CrawlHarness::Stop() {
    Run().stop.Request();
    m_pool->RequestStop();
    WaitUntilOver();
}

bool CrawlHarness::Crawl(int crawlers) {
    Start(crawlers);
    return WaitUntilOver();
}

std::vector<LinkRowValues> CrawlHarness::Links() const {
    Statement select(TestDb(), SelectAllOrdered(LinkTableName(kTitle)));
    std::vector<LinkRowValues> rows;
    while (select.Step()) {
        rows.push_back({select.ColumnText(0), select.ColumnText(2), int(select.ColumnInt(3)),
                        int(select.ColumnInt(4)), int(select.ColumnInt(6)),
                        int(select.ColumnInt(7))});
    }
    return rows;
}

std::vector<FileRowValues> CrawlHarness::Files() const {
    Statement select(TestDb(), SelectAllOrdered(FileTableName(kTitle)));
    std::vector<FileRowValues> rows;
    while (select.Step()) {
        if (select.ColumnInt(2) == 0)
            continue;
        rows.push_back({select.ColumnText(0), select.ColumnText(1), int(select.ColumnInt(2))});
    }
    return rows;
}
