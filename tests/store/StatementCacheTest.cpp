// Statements prepared once per connection: the same statement each time, lent reset and with
// its bindings cleared; the hot statements of a run use it.
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Database.h"
#include "store/ProjectStore.h"
#include "store/ProjectTables.h"
#include "support/TempDataDir.h"
#include "support/TestStore.h"

namespace {

// The first pending link of a project's table, read through the cache.
std::optional<std::string> FirstQueuedLink(std::string_view title) {
    Statement select = TestDb().Cached(SelectByStatus(LinkTableName(title), 'D'));
    if (!select.Step())
        return std::nullopt;
    return select.ColumnText(0);
}

class StatementCacheTest : public testing::Test {
  protected:
    TempDataDir m_dir;
};

TEST_F(StatementCacheTest, ATextIsPreparedOnceAndItsStatementComesBack) {
    Database& db = TestDb();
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
    Database& db = TestDb();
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
    Database& db = TestDb();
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
    constexpr int kIdColumn = 40;  // after the first 40 columns, before the web settings
    EXPECT_EQ(outer.ColumnInt(kIdColumn), 1);
}

// A cached statement on a table that is dropped and created again (a project deleted and
// made anew under its title) reads the new table.
TEST_F(StatementCacheTest, ACachedStatementFollowsATableCreatedAgain) {
    m_dir.CreateTestProject("again", "http://127.0.0.1/a", m_dir.file("files"));
    EXPECT_EQ(FirstQueuedLink("again"), "http://127.0.0.1/a");
    DropLinkTable(TestDb(), "again");
    DropFileTable(TestDb(), "again");
    EXPECT_THROW(FirstQueuedLink("again"), DbError);
    CreateProjectTables(TestDb(), "again", "http://127.0.0.1/b");
    EXPECT_EQ(FirstQueuedLink("again"), "http://127.0.0.1/b");
}

}  // namespace
