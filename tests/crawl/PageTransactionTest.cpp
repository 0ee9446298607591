// A walked page is recorded in one transaction: its rows and its link's "O" are written
// together or not at all, crawlers recording at the same time on one store each get their
// turn, and the run's counters end up as the committed rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "crawl/PageRecorder.h"
#include "crawl/ProjectRows.h"
#include "platform/Database.h"
#include "platform/PageWalk.h"
#include "run/RunContext.h"
#include "store/ProjectTables.h"
#include "support/TempDataDir.h"
#include "support/TestRun.h"
#include "support/TestStore.h"

namespace {

constexpr char kTitle[] = "pages";
constexpr char kSite[] = "http://127.0.0.1:9/";

std::string Url(const std::string& path) {
    return kSite + path;
}

WalkedPage Walked(const std::vector<std::string>& links, const std::vector<std::string>& pictures) {
    std::string html;
    for (const std::string& link : links)
        html += "<a href='" + Url(link) + "'>x</a>";
    for (const std::string& picture : pictures)
        html += "<img src='" + Url(picture) + "'>";
    return WalkPage(html, "text/html", kSite);
}

struct TableState {
    std::int64_t rows = 0;
    std::int64_t minID = 0;
    std::int64_t maxID = 0;
    std::int64_t queued = 0;
};

TableState StateOf(const std::string& quotedTable) {
    Statement select(TestDb(),
                     "SELECT count(*), min(ID), max(ID), "
                     "sum(Status = 'D') FROM " +
                         quotedTable);
    EXPECT_TRUE(select.Step());
    return {select.ColumnInt(0), select.ColumnInt(1), select.ColumnInt(2), select.ColumnInt(3)};
}

std::set<std::string> UrlsOf(const std::string& quotedTable, const std::string& column) {
    Statement select(TestDb(), "SELECT " + column + " FROM " + quotedTable);
    std::set<std::string> urls;
    while (select.Step())
        urls.insert(select.ColumnText(0));
    return urls;
}

std::string LinkStatus(int row) {
    Statement select(TestDb(), "SELECT Status FROM " + LinkTableName(kTitle) + " WHERE ID = ?");
    select.Bind(1, row + 1);
    return select.Step() ? select.ColumnText(0) : "";
}

class PageTransaction : public testing::Test {
  protected:
    void SetUp() override {
        ProjectRecord& project =
            m_dir.CreateTestProject(kTitle, Url("index.htm"), m_dir.file("download"));
        project.pictureFilter = 1;
        for (FileType& type : project.fileTypes)
            type.enabled = 0;
        project.minimumKb = 0;
        project.maximumKb = 0;
        project.linkScope = SCAN_ALL;
    }

    // A run on the tables as they are, its counters read from them as a run's start does.
    RunContext& BeginRun() {
        RunContext& run = m_run.Begin(m_dir.workspace().currentProject);
        const TableState links = StateOf(LinkTableName(kTitle));
        const TableState files = StateOf(FileTableName(kTitle));
        run.links.count = static_cast<int>(links.rows);
        run.links.lastLinkID = static_cast<int>(links.rows);
        run.links.position = static_cast<int>(links.rows);
        run.files.lastFileID = static_cast<int>(files.rows) - 1;
        run.status.queued = static_cast<int>(links.queued + files.queued);
        run.links.known.Load(TestDb(), kTitle);
        return run;
    }

    // The run's counters are the tables': IDs gapless, every queued row counted once.
    void ExpectCountersAreTheTables(const RunContext& run) {
        const TableState links = StateOf(LinkTableName(kTitle));
        const TableState files = StateOf(FileTableName(kTitle));
        EXPECT_EQ(links.minID, 1);
        EXPECT_EQ(links.maxID, links.rows);
        EXPECT_EQ(files.minID, 0);
        EXPECT_EQ(files.maxID, files.rows - 1);
        EXPECT_EQ(run.links.count.load(), links.rows);
        EXPECT_EQ(run.links.lastLinkID.load(), links.rows);
        EXPECT_EQ(run.files.lastFileID.load(), files.rows - 1);
        EXPECT_EQ(run.status.queued.load(), links.queued + files.queued);
        for (const std::string& url : UrlsOf(LinkTableName(kTitle), "LinkURL"))
            EXPECT_TRUE(run.links.known.HasLink(url)) << url;
        for (const std::string& url : UrlsOf(FileTableName(kTitle), "FileURL"))
            EXPECT_TRUE(run.links.known.HasFile(url)) << url;
    }

    TempDataDir m_dir;
    TestRun m_run{m_dir.workspace().currentProject, m_dir.store()};
};

// Eight crawlers record pages at once, with URLs the pages share: every URL once, IDs
// gapless in the order of the commits, each page's own rows together and in document order.
TEST_F(PageTransaction, CrawlersRecordingAtOnceGiveEveryRowOnceAndGaplessIDs) {
    constexpr int kThreads = 8;
    constexpr int kPagesEach = 15;
    constexpr int kLinksPerPage = 40;
    constexpr int kSharedUrls = 300;
    // The walked pages: link rows 1 .. kThreads * kPagesEach, all queued.
    for (int row = 1; row <= kThreads * kPagesEach; ++row)
        InsertLinkRow(
            TestDb(), kTitle,
            NewLinkRow{Url("walked" + std::to_string(row) + ".htm"), 0, row + 1, 1, row + 1});
    RunContext& run = BeginRun();
    std::set<std::string> expectedLinks = UrlsOf(LinkTableName(kTitle), "LinkURL");
    std::set<std::string> expectedFiles;
    std::vector<std::vector<WalkedPage>> pages(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        for (int p = 0; p < kPagesEach; ++p) {
            std::vector<std::string> links;
            std::vector<std::string> pictures;
            for (int j = 0; j < kLinksPerPage; ++j) {
                const int shared = (t * 37 + p * 11 + j * 7) % kSharedUrls;
                links.push_back("l" + std::to_string(shared) + ".htm");
                pictures.push_back("i" + std::to_string(shared) + ".png");
            }
            for (const std::string& link : links)
                expectedLinks.insert(Url(link));
            for (const std::string& picture : pictures)
                expectedFiles.insert(Url(picture));
            pages[t].push_back(Walked(links, pictures));
        }
    }
    std::vector<std::thread> crawlers;
    for (int t = 0; t < kThreads; ++t) {
        crawlers.emplace_back([&, t] {
            for (int p = 0; p < kPagesEach; ++p)
                RecordPage(run, pages[t][p], 0, 1 + t * kPagesEach + p);
        });
    }
    for (std::thread& crawler : crawlers)
        crawler.join();

    EXPECT_FALSE(run.failure.Failure().has_value());
    EXPECT_EQ(UrlsOf(LinkTableName(kTitle), "LinkURL"), expectedLinks);
    std::set<std::string> files = UrlsOf(FileTableName(kTitle), "FileURL");
    files.erase("first");
    EXPECT_EQ(files, expectedFiles);
    for (int row = 1; row <= kThreads * kPagesEach; ++row)
        EXPECT_EQ(LinkStatus(row), "O") << row;
    // A link row's tail is the row count at its insert: its own ID when none is missing.
    Statement tails(TestDb(),
                    "SELECT count(*) FROM " + LinkTableName(kTitle) + " WHERE tail <> ID");
    ASSERT_TRUE(tails.Step());
    EXPECT_EQ(tails.ColumnInt(0), 0);
    ExpectCountersAreTheTables(run);
}

struct Fault {
    const char* name;
    const char* trigger;  // %L: the link table, %F: the file table
};

std::string WithTables(std::string text) {
    for (const auto& [mark, table] :
         {std::pair{std::string("%L"), LinkTableName(kTitle)}, {"%F", FileTableName(kTitle)}}) {
        for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark))
            text.replace(at, mark.size(), table);
    }
    return text;
}

class PageFault : public PageTransaction, public testing::WithParamInterface<Fault> {};

// A statement of the page that fails (here a trigger, as a full disk would) writes nothing of
// the page: no row, no "O", no counter moved, no URL known. The run stops; the next run walks
// the page again and records all of it.
TEST_P(PageFault, LeavesNoneOfThePageAndTheLinkQueued) {
    TestDb().Exec(WithTables(GetParam().trigger));
    RunContext& run = BeginRun();
    const WalkedPage page =
        Walked({"a.htm", "b.htm", "poison.htm", "c.htm"}, {"a.png", "poison.png", "b.png"});
    RecordPage(run, page, 0, 0);

    ASSERT_TRUE(run.failure.Failure().has_value());
    EXPECT_EQ(run.failure.Failure()->reason, "injected");
    EXPECT_TRUE(run.StopRequested());
    EXPECT_EQ(StateOf(LinkTableName(kTitle)).rows, 1);
    EXPECT_EQ(StateOf(FileTableName(kTitle)).rows, 1);
    EXPECT_EQ(LinkStatus(0), "D");
    EXPECT_FALSE(run.links.known.HasLink(Url("a.htm")));
    EXPECT_FALSE(run.links.known.HasFile(Url("a.png")));
    ExpectCountersAreTheTables(run);

    TestDb().Exec("DROP TRIGGER fault");
    RunContext& next = BeginRun();
    RecordPage(next, page, 0, 0);
    EXPECT_FALSE(next.failure.Failure().has_value());
    EXPECT_EQ(StateOf(LinkTableName(kTitle)).rows, 5);
    EXPECT_EQ(StateOf(FileTableName(kTitle)).rows, 4);
    EXPECT_EQ(LinkStatus(0), "O");
    ExpectCountersAreTheTables(next);
}

INSTANTIATE_TEST_SUITE_P(
    Statements, PageFault,
    testing::Values(
        Fault{"LinkInsert",
              "CREATE TRIGGER fault BEFORE INSERT ON %L WHEN NEW.LinkURL LIKE '%poison%' "
              "BEGIN SELECT RAISE(ABORT, 'injected'); END"},
        Fault{"FileInsert",
              "CREATE TRIGGER fault BEFORE INSERT ON %F WHEN NEW.FileURL LIKE '%poison%' "
              "BEGIN SELECT RAISE(ABORT, 'injected'); END"},
        Fault{"LinkOver",
              "CREATE TRIGGER fault BEFORE UPDATE ON %L BEGIN SELECT RAISE(ABORT, 'injected'); "
              "END"}),
    [](const testing::TestParamInfo<Fault>& info) { return std::string(info.param.name); });

// A URL the table holds though the run does not know it (the unique index has the last word)
// is left out without taking an ID, and the rest of the page is committed.
TEST_F(PageTransaction, ARowTheUniqueIndexRefusesTakesNoID) {
    InsertLinkRow(TestDb(), kTitle, NewLinkRow{Url("there.htm"), 0, 2, 1, 2});
    InsertFileRow(TestDb(), kTitle, Url("there.png"), 1);
    RunContext& run = BeginRun();
    run.links.known.Clear();
    RecordPage(run, Walked({"a.htm", "there.htm", "b.htm"}, {"there.png", "a.png"}), 0, 0);

    EXPECT_FALSE(run.failure.Failure().has_value());
    EXPECT_EQ(StateOf(LinkTableName(kTitle)).rows, 4);
    EXPECT_EQ(StateOf(FileTableName(kTitle)).rows, 3);
    EXPECT_EQ(LinkStatus(0), "O");
    EXPECT_EQ(run.links.count.load(), 4);
    EXPECT_EQ(run.links.lastLinkID.load(), 4);
    EXPECT_EQ(run.files.lastFileID.load(), 2);
    run.links.known.Load(TestDb(), kTitle);
    ExpectCountersAreTheTables(run);
}

// A stop raised before the page's rows are taken leaves the link queued and writes nothing.
TEST_F(PageTransaction, AStopLeavesTheLinkQueued) {
    RunContext& run = BeginRun();
    run.stop.Request();
    RecordPage(run, Walked({"a.htm"}, {"a.png"}), 0, 0);
    EXPECT_EQ(LinkStatus(0), "D");
    EXPECT_EQ(StateOf(LinkTableName(kTitle)).rows, 1);
    ExpectCountersAreTheTables(run);
}

}  // namespace
