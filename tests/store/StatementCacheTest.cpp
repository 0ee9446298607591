// Statements prepared once per connection: the same statement each time, lent reset and with
// its bindings cleared; the hot statements of a run use it.
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <string>
#include <vector>

#include "crawl/ProjectRows.h"
#include "download/FileRows.h"
#include "platform/Database.h"
#include "store/Connection.h"
#include "store/ProjectStore.h"
#include "store/ProjectTables.h"
#include "support/TempDataDir.h"

namespace {

class StatementCacheTest : public testing::Test {
  protected:
    TempDataDir m_dir;
};

TEST_F(StatementCacheTest, ATextIsPreparedOnceAndItsStatementComesBack) {
    Database& db = Connection();
    const std::size_t before = db.CachedPrepareCount();
    sqlite3_stmt* first = nullptr;
    {
        Statement statement = db.Cached("SELECT count(*) FROM quorvane");
        first = statement.handle();
        ASSERT_TRUE(statement.Step());
        EXPECT_EQ(statement.ColumnInt(0), 3);
    }
    Statement again = db.Cached("SELECT count(*) FROM quorvane");
    EXPECT_EQ(again.handle(), first);
    EXPECT_EQ(db.CachedPrepareCount(), before + 1);
    ASSERT_TRUE(again.Step());
    EXPECT_EQ(again.ColumnInt(0), 3);
}

TEST_F(StatementCacheTest, AStatementComesBackResetAndWithoutItsBindings) {
    Database& db = Connection();
    {
        Statement rows = db.Cached("SELECT ID, ? FROM quorvane ORDER BY ID");
        rows.Bind(1, "bound");
        ASSERT_TRUE(rows.Step());
        ASSERT_TRUE(rows.Step());
        EXPECT_EQ(rows.ColumnInt(0), 1);
        EXPECT_EQ(rows.ColumnText(1), "bound");
    }
    Statement rows = db.Cached("SELECT ID, ? FROM quorvane ORDER BY ID");
    ASSERT_TRUE(rows.Step());
    EXPECT_EQ(rows.ColumnInt(0), 0);
    EXPECT_TRUE(rows.ColumnIsNull(1));
}

// Two cursors of one text at once (as nested scans would be): the second gets a statement of
// its own, and the cached one is still there afterwards.
TEST_F(StatementCacheTest, ATextWhoseStatementIsOutGetsOneOfItsOwn) {
    Database& db = Connection();
    const std::string sql = "Select * FROM   quorvane ORDER BY ID";
    Statement outer = db.Cached(sql);
    ASSERT_TRUE(outer.Step());
    sqlite3_stmt* cached = outer.handle();
    {
        Statement inner = db.Cached(sql);
        EXPECT_NE(inner.handle(), cached);
        EXPECT_EQ(CountRows(db, sql), 3);
    }
    EXPECT_TRUE(outer.Step());
    EXPECT_EQ(outer.ColumnInt(outer.ColumnCount() - 1), 1);
}

// A cached statement on a table that is dropped and created again (a project deleted and
// made anew under its title) reads the new table.
TEST_F(StatementCacheTest, ACachedStatementFollowsATableCreatedAgain) {
    CreateTestProject("again", "http://127.0.0.1/a", m_dir.file("files"));
    EXPECT_TRUE(AnyQueuedLink("again"));
    DropLinkTable("again");
    DropFileTable("again");
    EXPECT_THROW(AnyQueuedLink("again"), DbError);
    CreateProjectTables("again", "http://127.0.0.1/b");
    EXPECT_TRUE(AnyQueuedLink("again"));
    const LinkScan scan = ScanForQueuedLink("again", 0);
    ASSERT_TRUE(scan.queued.has_value());
    EXPECT_EQ(scan.queued->url, "http://127.0.0.1/b");
}

struct HotStatement {
    const char* name;
    std::function<void(int n)> run;  // n: a different row each time
};

// Each hot statement of a run, run again with other values, prepares nothing new.
TEST_F(StatementCacheTest, TheHotStatementsOfARunArePreparedOnce) {
    CreateTestProject("hot", "http://127.0.0.1/", m_dir.file("files"));
    const std::string files = FileTableName("hot");
    const std::string url = "http://127.0.0.1/";
    const std::vector<HotStatement> statements = {
        {"file row insert", [&](int n) { InsertFileRow("hot", url + std::to_string(n), n); }},
        {"link row insert",
         [&](int n) {
             InsertLinkRow("hot", NewLinkRow{url + "l" + std::to_string(n), 0, n, 1, n + 1});
         }},
        {"link status", [&](int n) { SetLinkStatus("hot", n, "O"); }},
        {"file status", [&](int n) { SetFileStatus(Connection(), files, n, "O"); }},
        {"file local path",
         [&](int n) { SetFileLocalPath(Connection(), files, n, "/tmp/" + std::to_string(n)); }},
        {"crawl cursor", [&](int n) { ScanForQueuedLink("hot", n); }},
        {"queued link", [&](int) { AnyQueuedLink("hot"); }},
        {"scheduler cursor",
         [&](int n) {
             for (FileRowCursor rows(Connection(), files, n); !rows.AtEnd(); rows.Next()) {
             }
         }},
        {"count", [&](int) { CountRows(Connection(), SelectByStatus(files, 'D')); }},
        {"master rows", [&](int) { MasterRowCount(); }},
    };
    for (const HotStatement& statement : statements) {
        statement.run(1);
        const std::size_t prepared = Connection().CachedPrepareCount();
        statement.run(2);
        statement.run(3);
        EXPECT_EQ(Connection().CachedPrepareCount(), prepared) << statement.name;
    }
}

// The scheduler writes between two rows of its cursor while the crawlers insert rows: no
// read of the cursor is open then, so the write does not meet a view older than the
// crawler's commit (which fails at once), and the cursor goes on to the new row.
TEST_F(StatementCacheTest, TheFileCursorHoldsNoReadBetweenRows) {
    CreateTestProject("scan", "http://127.0.0.1/", m_dir.file("files"));
    for (int id = 1; id <= 3; ++id)
        InsertFileRow("scan", "http://127.0.0.1/" + std::to_string(id), id);
    const std::string files = FileTableName("scan");
    std::vector<int> seen;
    for (FileRowCursor rows(Connection(), files, 1); !rows.AtEnd(); rows.Next()) {
        const int id = rows.Current().index;
        seen.push_back(id);
        if (id == 1) {
            std::async(std::launch::async, [] {
                InsertFileRow("scan", "http://127.0.0.1/4", 4);
            }).get();
        }
        EXPECT_NO_THROW(SetFileStatus(Connection(), files, id, "O")) << id;
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(CountRows(Connection(), SelectByStatus(files, 'O')), 5);
}

}  // namespace
