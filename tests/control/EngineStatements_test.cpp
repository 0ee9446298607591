// The engine's statements on the store's connections: the hot statements of a run are
// prepared once per connection; the scheduler's reads of its rows hold no read between them; a
// project is not dropped while another thread's transaction is open.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <future>
#include <string>
#include <vector>

#include "control/ProjectDeletion.h"
#include "crawl/PageRows.h"
#include "crawl/ProjectRows.h"
#include "download/FileRows.h"
#include "platform/Database.h"
#include "store/ProjectStore.h"
#include "store/ProjectTables.h"
#include "support/TempDataDir.h"
#include "support/TestStore.h"
#include "support/TransactionHolder.h"

namespace {

class EngineStatementsTest : public testing::Test {
  protected:
    // The table the transaction holder writes its row into.
    void SetUp() override { TestDb().Exec("CREATE TABLE rows(thread int, n int)"); }

    TempDataDir m_dir;
};

struct HotStatement {
    const char* name;
    std::function<void(int n)> run;  // n: a different row each time
};

// The statements a run makes per row, per page or per tick, on the project "hot".
std::vector<HotStatement> RowStatements() {
    const std::string files = FileTableName("hot");
    const std::string url = "http://127.0.0.1/";
    return {
        {"file row insert",
         [=](int n) { InsertFileRow(TestDb(), "hot", url + std::to_string(n), n); }},
        {"link row insert",
         [=](int n) {
             InsertLinkRow(TestDb(), "hot",
                           NewLinkRow{url + "l" + std::to_string(n), 0, n, 1, n + 1});
         }},
        {"link status", [](int n) { SetLinkStatus(TestDb(), "hot", n, "O"); }},
        {"file status", [=](int n) { SetFileStatus(TestDb(), files, n, "O"); }},
        {"file local path",
         [=](int n) { SetFileLocalPath(TestDb(), files, n, "/tmp/" + std::to_string(n)); }},
        {"crawl cursor", [](int n) { ScanForQueuedLink(TestDb(), "hot", n); }},
        {"page commit",
         [=](int n) {
             PageRows page;
             page.AddLink(url + "p" + std::to_string(n), 1, 0);
             page.AddFile(url + "f" + std::to_string(n));
             CommitPageRows(TestDb(), "hot", page, RowNumbers{500 + n, 500 + n, 500 + n}, 0);
         }},
        {"scheduler rows",
         [=](int n) {
             FileRowWindow rows(files);
             for (const FileRow* row = rows.Find(TestDb(), n); row != nullptr;
                  row = rows.Find(TestDb(), row->index + 1)) {
             }
         }},
    };
}

// Each hot statement of a run, run again with other values, prepares nothing new.
TEST_F(EngineStatementsTest, TheHotStatementsOfARunArePreparedOnce) {
    m_dir.CreateTestProject("hot", "http://127.0.0.1/", m_dir.file("files"));
    const std::string files = FileTableName("hot");
    std::vector<HotStatement> statements = RowStatements();
    statements.push_back({"count", [&](int) { CountRows(TestDb(), SelectByStatus(files, 'D')); }});
    statements.push_back({"master rows", [&](int) { MasterRowCount(TestDb()); }});
    for (const HotStatement& statement : statements) {
        statement.run(1);
        const std::size_t prepared = TestDb().CachedPrepareCount();
        statement.run(2);
        statement.run(3);
        EXPECT_EQ(TestDb().CachedPrepareCount(), prepared) << statement.name;
    }
}

// Steps of full table scans of every statement prepared on this thread's connection.
std::int64_t FullScanSteps() {
    std::int64_t steps = 0;
    for (sqlite3_stmt* statement = sqlite3_next_stmt(TestDb().handle(), nullptr);
         statement != nullptr; statement = sqlite3_next_stmt(TestDb().handle(), statement))
        steps += sqlite3_stmt_status(statement, SQLITE_STMTSTATUS_FULLSCAN_STEP, 0);
    return steps;
}

// On tables of a few hundred rows, no statement a run makes per row, page or tick reads a
// table from its start: each finds its rows through the ID or URL index.
TEST_F(EngineStatementsTest, TheHotStatementsOfARunScanNoTable) {
    m_dir.CreateTestProject("hot", "http://127.0.0.1/", m_dir.file("files"));
    for (int id = 2; id <= 300; ++id) {
        InsertLinkRow(TestDb(), "hot",
                      NewLinkRow{"http://127.0.0.1/row" + std::to_string(id), 0, id, 1, id});
        InsertFileRow(TestDb(), "hot", "http://127.0.0.1/row" + std::to_string(id), id);
    }
    for (const HotStatement& statement : RowStatements()) {
        const std::int64_t before = FullScanSteps();
        // Past the rows there: a statement without an index would still read them all.
        statement.run(1000);
        statement.run(1010);
        EXPECT_EQ(FullScanSteps(), before) << statement.name;
    }
}

// The scheduler writes between two reads of its rows while the crawlers insert rows: no
// read is open then, so the write does not meet a view older than the crawler's commit
// (which fails at once), and the next read finds the new row.
TEST_F(EngineStatementsTest, TheFileRowsHoldNoReadBetweenReads) {
    m_dir.CreateTestProject("scan", "http://127.0.0.1/", m_dir.file("files"));
    for (int id = 1; id <= 3; ++id)
        InsertFileRow(TestDb(), "scan", "http://127.0.0.1/" + std::to_string(id), id);
    const std::string files = FileTableName("scan");
    std::vector<int> seen;
    FileRowWindow rows(files);
    for (const FileRow* row = rows.Find(TestDb(), 1); row != nullptr;
         row = rows.Find(TestDb(), seen.back() + 1)) {
        const int id = row->index;
        seen.push_back(id);
        if (id == 1) {
            std::async(std::launch::async, [] {
                InsertFileRow(TestDb(), "scan", "http://127.0.0.1/4", 4);
            }).get();
        }
        EXPECT_NO_THROW(SetFileStatus(TestDb(), files, id, "O")) << id;
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(CountRows(TestDb(), SelectByStatus(files, 'O')), 5);
}

TEST_F(EngineStatementsTest, AProjectIsNotDroppedWhileAnotherThreadHoldsATransaction) {
    m_dir.CreateTestProject("kept", "http://127.0.0.1/", m_dir.file("files"));
    {
        TransactionHolder holder;
        EXPECT_FALSE(DropProject(TestStore(), "kept"));
        EXPECT_TRUE(TitleExists(TestDb(), "kept"));
        EXPECT_EQ(CountRows(TestDb(), SelectAllOrdered(LinkTableName("kept"))), 1);
    }
    EXPECT_TRUE(DropProject(TestStore(), "kept"));
    EXPECT_FALSE(TitleExists(TestDb(), "kept"));
}

}  // namespace
