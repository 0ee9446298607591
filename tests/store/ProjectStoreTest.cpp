// Project rows and tables: titles that need quoting, loading by title, the queue counts.
#include <gtest/gtest.h>

#include "platform/Database.h"
#include "store/ProjectStore.h"
#include "store/ProjectTables.h"
#include "support/TempDataDir.h"
#include "support/TestStore.h"

namespace {

// Exercises the master table and the link and file tables of projects through the store's
// functions, then reads the rows back. Each test has a fresh TempDataDir, whose master table
// starts with three template rows, IDs 0 to 2, so row counts are three above the number of
// projects. CreateTestProject adds a master row and the two tables with one row each. Insert joins
// its arguments into SQL unchanged: the table name must already be quoted, and it may carry a
// column list.
void Insert(const std::string& table, const std::string& values) {
    TestDb().Exec("INSERT INTO " + table + " VALUES" + values);
}

}  // namespace

class OddTitle : public ::testing::TestWithParam<std::string> {};

// The "plain" project is the control: loading the odd title must not pick it up, and removing the
// odd title must leave it in place.
TEST_P(OddTitle, GetsItsTablesAndRowAndLoadsOnlyItself) {
    TempDataDir dir;
    const std::string title = GetParam();
    dir.CreateTestProject("plain", "http://127.0.0.1/plain/", dir.file("files"));
    dir.CreateTestProject(title, "http://127.0.0.1/odd/", dir.file("files"));

    EXPECT_EQ(CountRows(TestDb(), SelectAllOrdered(LinkTableName(title))), 1);
    EXPECT_EQ(CountRows(TestDb(), SelectAllOrdered(FileTableName(title))), 1);
    ProjectRecord loaded;
    ASSERT_NE(LoadProjectByTitle(TestStore(), loaded, title), 0);
    EXPECT_EQ(loaded.title, title);
    EXPECT_EQ(loaded.startUrl, "http://127.0.0.1/odd/");
    // The same record is loaded again, so the values of the odd project must be overwritten.
    EXPECT_EQ(LoadProjectByTitle(TestStore(), loaded, "plain"), 1);
    EXPECT_EQ(loaded.startUrl, "http://127.0.0.1/plain/");

    DropLinkTable(TestDb(), title);
    DropFileTable(TestDb(), title);
    DeleteMasterRows(TestDb(), title);
    EXPECT_EQ(ProjectTitles(TestDb()), std::vector<std::string>{"plain"});
}

// The titles hold what SQL could misread: both quote signs, the wildcards of LIKE and GLOB,
// brackets, and a statement followed by a comment sign.
INSTANTIATE_TEST_SUITE_P(Titles, OddTitle,
                         ::testing::Values("with blank", "it's", "say \"hi\"", "100%", "a_b",
                                           "star*", "drop table quorvane; --", "[x]"));

// Taken as a LIKE pattern, "a_c" would also match "abc", and "a%" would match all three titles.
// "a*" would do the same under GLOB, yet no project has that title, so its load must give 0.
TEST(ProjectStore, PatternCharactersMatchOnlyTheExactTitle) {
    TempDataDir dir;
    dir.CreateTestProject("a_c", "http://127.0.0.1/1/", dir.file("f"));
    dir.CreateTestProject("abc", "http://127.0.0.1/2/", dir.file("f"));
    dir.CreateTestProject("a%", "http://127.0.0.1/3/", dir.file("f"));
    ProjectRecord loaded;
    ASSERT_EQ(LoadProjectByTitle(TestStore(), loaded, "a_c"), 1);
    EXPECT_EQ(loaded.startUrl, "http://127.0.0.1/1/");
    ASSERT_EQ(LoadProjectByTitle(TestStore(), loaded, "a%"), 1);
    EXPECT_EQ(loaded.startUrl, "http://127.0.0.1/3/");
    EXPECT_EQ(LoadProjectByTitle(TestStore(), loaded, "a*"), 0);
}

TEST(ProjectStore, TitlesDifferingOnlyInCaseNameTheSameProject) {
    TempDataDir dir;
    dir.CreateTestProject("Pics", "http://127.0.0.1/", dir.file("f"));
    EXPECT_TRUE(TitleExists(TestDb(), "pics"));
    EXPECT_TRUE(TitleExists(TestDb(), "PICS"));
    EXPECT_FALSE(TitleExists(TestDb(), "pics2"));
    // The tables would clash too: SQLite table names ignore case.
    EXPECT_THROW(CreateProjectTables(TestDb(), "pics", "http://127.0.0.1/"), DbError);
}

// The template rows carry the master table's name; by title they are never reached.
TEST(ProjectStore, TheMasterTableNameAddressesNoRow) {
    // One real project beside the templates makes four rows, the count that must still stand after
    // all the attempts below.
    TempDataDir dir;
    dir.CreateTestProject("p", "http://127.0.0.1/", dir.file("f"));
    for (const char* title : {"quorvane", "QUORVANE", "qUoRvAnE"}) {
        EXPECT_TRUE(IsMasterTableTitle(title));
        EXPECT_FALSE(TitleExists(TestDb(), title));
        ProjectRecord record;
        EXPECT_EQ(LoadProjectByTitle(TestStore(), record, title), 0);
        // The template rows do have this title, so a plain delete by title would remove them.
        DeleteMasterRows(TestDb(), title);
        // The record is a copy of a real template row with its ID, so an update that went by ID
        // alone would write "someone" into the defaults. The username check at the end would show
        // it.
        ProjectRecord update = ReadMasterRowByID(TestDb(), kDefaultsRowID);
        update.title = title;
        update.username = "someone";
        EXPECT_THROW(UpdateMasterRow(TestDb(), update), DbError);
        EXPECT_THROW(AppendMasterRow(TestDb(), update), DbError);
        EXPECT_THROW(CreateProjectTables(TestDb(), title, "http://127.0.0.1/"), DbError);
    }
    // One character more or less than the master name is an ordinary title.
    EXPECT_FALSE(IsMasterTableTitle("quorvane2"));
    EXPECT_FALSE(IsMasterTableTitle("quorvan"));
    EXPECT_EQ(MasterRowCount(TestDb()), 4);
    EXPECT_EQ(ReadMasterRowByID(TestDb(), kDefaultsRowID).username, "");
    EXPECT_EQ(ProjectTitles(TestDb()), std::vector<std::string>{"p"});
}

TEST(ProjectStore, LoadOfAnUnknownTitleLeavesTheRecordUnchanged) {
    TempDataDir dir;
    dir.CreateTestProject("known", "http://127.0.0.1/", dir.file("f"));
    ProjectRecord record;
    // Values that a new record would not be expected to hold, so that a reset would show up as
    // well as a partial load.
    record.title = "before";
    record.depth = 77;
    const ProjectRecord before = record;
    EXPECT_EQ(LoadProjectByTitle(TestStore(), record, "unknown"), 0);
    EXPECT_EQ(record, before);
}

TEST(ProjectStore, NewProjectCountsOneQueuedItemAndNoFile) {
    TempDataDir dir;
    dir.CreateTestProject("fresh", "http://127.0.0.1/", dir.file("f"));
    // Both counters start at -1, which no count can give, so a counter left unwritten is noticed.
    std::atomic<int> queued{-1};
    std::atomic<int> downloaded{-1};
    CountQueues(TestDb(), "fresh", queued, downloaded);
    EXPECT_EQ(queued, 1);
    EXPECT_EQ(downloaded, 0);
}

TEST(ProjectStore, CountQueuesAddsPendingLinksAndFiles) {
    TempDataDir dir;
    dir.CreateTestProject("busy", "http://127.0.0.1/", dir.file("f"));
    const std::string links = LinkTableName("busy");
    const std::string files = FileTableName("busy");
    // A new project's start link is queued. Marking it "O" takes it out of the count, otherwise
    // the result below would be 4.
    TestDb().Exec("UPDATE " + links + " SET Status = 'O'");
    // Without a column list, the values fill all eight columns of the link table by position.
    Insert(links, "('http://127.0.0.1/p2', '', 'D', 0, 2, 250, 1, 2)");
    Insert(links, "('http://127.0.0.1/p3', '', 'F', 0, 3, 250, 1, 3)");
    for (int id = 1; id <= 3; ++id) {
        Insert(files + "(FileURL, Status, ID)", "('http://127.0.0.1/o" + std::to_string(id) +
                                                    ".jpg', 'O', " + std::to_string(id) + ")");
    }
    Insert(files + "(FileURL, Status, ID)", "('http://127.0.0.1/d1.jpg', 'D', 4)");
    Insert(files + "(FileURL, Status, ID)", "('http://127.0.0.1/d2.jpg', 'D', 5)");
    Insert(files + "(FileURL, Status, ID)", "('http://127.0.0.1/f1.jpg', 'F', 6)");
    std::atomic<int> queued{-1};
    std::atomic<int> downloaded{-1};
    CountQueues(TestDb(), "busy", queued, downloaded);
    // One link and two files with "D" are queued. The three files with "O" are the downloaded
    // ones; the link with "O" and the rows with "F" add to neither count.
    EXPECT_EQ(queued, 3);
    EXPECT_EQ(downloaded, 3);
}

TEST(ProjectStore, NewRowsTakeTheHighestIDPlusOneAndCarryDefaultPath) {
    TempDataDir dir;
    dir.CreateTestProject("one", "http://127.0.0.1/1", dir.file("f"));
    dir.CreateTestProject("two", "http://127.0.0.1/2", dir.file("f"));
    // "one" had ID 3 and "two" has 4. After this delete the highest is still 4, so "three" gets 5
    // and the gap at 3 stays open.
    DeleteMasterRows(TestDb(), "one");
    dir.CreateTestProject("three", "http://127.0.0.1/3", dir.file("f"));
    Statement ids(TestDb(), "SELECT title, ID, DefaultPath FROM quorvane ORDER BY ID");
    std::vector<std::pair<std::string, int>> rows;
    while (ids.Step()) {
        rows.emplace_back(ids.ColumnText(0), static_cast<int>(ids.ColumnInt(1)));
        // IDs up to 2 are the template rows, whose DefaultPath is not checked here.
        if (rows.back().second > 2) {
            EXPECT_EQ(ids.ColumnText(2), "e:\\develop\\");
        }
    }
    const std::vector<std::pair<std::string, int>> expected = {
        {"quorvane", 0}, {"quorvane", 1}, {"quorvane", 2}, {"two", 4}, {"three", 5}};
    EXPECT_EQ(rows, expected);
}

TEST(ProjectStore, UpdateKeepsIDAndDefaultPathAndDefaultsTakeOnlyTheSixOptions) {
    TempDataDir dir;
    dir.CreateTestProject("edit", "http://127.0.0.1/", dir.file("f"));
    ProjectRecord changed = dir.workspace().currentProject;
    changed.depth = 9;
    changed.maxDownloads = 3;
    changed.linkScope = 2;
    changed.mirrorDirectories = 0;
    changed.existingFiles = 2;
    changed.retryFailed = 0;
    changed.minimumKb = 0;
    changed.username = "u";
    // The update must not write this field: the load below still finds the path the row was
    // created with.
    changed.DefaultPath = "ignored";
    UpdateMasterRow(TestDb(), changed);
    ProjectRecord loaded;
    ASSERT_EQ(LoadProjectByTitle(TestStore(), loaded, "edit"), 1);
    EXPECT_EQ(loaded.depth, 9);
    EXPECT_EQ(loaded.username, "u");
    EXPECT_EQ(loaded.DefaultPath, "e:\\develop\\");

    // The defaults live in the row with ID 0. The changed record also has minimumKb 0 and a
    // username, so the last two checks show that these were held back.
    StoreAsDefaults(TestDb(), changed);
    const ProjectRecord defaults = ReadMasterRowByID(TestDb(), 0);
    EXPECT_EQ(defaults.depth, 9);
    EXPECT_EQ(defaults.maxDownloads, 3);
    EXPECT_EQ(defaults.linkScope, 2);
    EXPECT_EQ(defaults.mirrorDirectories, 0);
    EXPECT_EQ(defaults.existingFiles, 2);
    EXPECT_EQ(defaults.retryFailed, 0);
    EXPECT_EQ(defaults.minimumKb, 16);  // sizes and credentials never become defaults
    EXPECT_EQ(defaults.username, "");
}

TEST(ProjectStore, BackgroundPathIsKeptInTemplateRowTwo) {
    TempDataDir dir;
    WriteBackgroundPath(TestDb(), "/tmp/picture.gif");
    EXPECT_EQ(ReadBackgroundPath(TestDb()), "/tmp/picture.gif");
    // The path is kept in the downloadDirectory column of a template row, so code that rewrites
    // row 2 would lose the background.
    EXPECT_EQ(ReadMasterRowByID(TestDb(), 2).downloadDirectory, "/tmp/picture.gif");
    // An empty path replaces the stored one, which is how the setting is cleared.
    WriteBackgroundPath(TestDb(), "");
    EXPECT_EQ(ReadBackgroundPath(TestDb()), "");
}
