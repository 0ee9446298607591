// The web settings' columns of the master table: stored and loaded with the others, added to
// an older file at start-up, and the file's layout version through a compaction.
#include <gtest/gtest.h>

#include "platform/Database.h"
#include "platform/Settings.h"
#include "store/DatabaseMaintenance.h"
#include "store/MasterColumns.h"
#include "store/ProjectStore.h"
#include "store/Schema.h"
#include "support/TempDataDir.h"
#include "support/TestStore.h"

namespace {

// Takes the six web settings of a project record through the master table and back: by update,
// append, load by title, the defaults row, the start-up upgrade and compaction. WithWebSettings
// changes a copy and gives each setting a value other than the one ExpectWebDefaults looks for, so
// a column that is skipped or put back to its default shows up. The upgrade test rebuilds the
// table in its older shape on a connection of its own, between StopStore and StartStore.
ProjectRecord WithWebSettings(ProjectRecord record) {
    record.responsivePictures = 1;
    record.obeyRobots = 1;
    record.hostConnections = 7;
    record.hostDelayMs = 2500;
    record.cookies = 0;
    record.cookiesFile = "/home/me/cookies it's.txt";
    return record;
}

// Cookies is the one setting whose default is not zero or empty, so columns added with a plain 0
// would fail here.
void ExpectWebDefaults(const ProjectRecord& record) {
    EXPECT_EQ(record.responsivePictures, 0);
    EXPECT_EQ(record.obeyRobots, 0);
    EXPECT_EQ(record.hostConnections, 0);
    EXPECT_EQ(record.hostDelayMs, 0);
    EXPECT_EQ(record.cookies, 1);
    EXPECT_EQ(record.cookiesFile, "");
}

// The master table as files of version 1 declare it: the current one without the columns
// after ID.
std::string OldCreateMaster(Database& db) {
    Statement select(db, "SELECT sql FROM sqlite_master WHERE name = 'quorvane'");
    EXPECT_TRUE(select.Step());
    std::string sql = select.ColumnText(0);
    // The cut works only while the web columns come last in the declaration. If the name were not
    // found, substr would keep the whole text and the added parenthesis would break the SQL.
    const size_t appended = sql.find(", ResponsivePictures");
    EXPECT_NE(appended, std::string::npos);
    return sql.substr(0, appended) + ")";
}

}  // namespace

TEST(WebSettingsColumns, ANewProjectGetsTheDefaultsAndEveryValueRoundTrips) {
    TempDataDir dir;
    ProjectRecord& project = dir.CreateTestProject("web", "http://127.0.0.1/", dir.file("f"));
    ExpectWebDefaults(project);
    ExpectWebDefaults(ReadMasterRowByID(TestDb(), kDefaultsRowID));
    EXPECT_EQ(SchemaVersion(TestDb()), kSchemaVersion);

    const ProjectRecord changed = WithWebSettings(project);
    UpdateMasterRow(TestDb(), changed);
    ProjectRecord loaded;
    ASSERT_EQ(LoadProjectByTitle(TestStore(), loaded, "web"), 1);
    // Whole records are compared, so an update that shifts values into neighbouring columns fails
    // as well.
    EXPECT_EQ(loaded, changed);

    ProjectRecord appended = changed;
    appended.title = "web2";
    const int id = AppendMasterRow(TestDb(), appended);
    EXPECT_EQ(ReadMasterRowByID(TestDb(), id), appended);
}

TEST(WebSettingsColumns, StoredAsDefaultsTheyReachTheDefaultsRow) {
    TempDataDir dir;
    // Starting from the defaults row itself leaves the web settings as the only difference to
    // store.
    const ProjectRecord changed = WithWebSettings(ReadMasterRowByID(TestDb(), kDefaultsRowID));
    StoreAsDefaults(TestDb(), changed);
    const ProjectRecord defaults = ReadMasterRowByID(TestDb(), kDefaultsRowID);
    EXPECT_EQ(defaults.responsivePictures, 1);
    EXPECT_EQ(defaults.obeyRobots, 1);
    EXPECT_EQ(defaults.hostConnections, 7);
    EXPECT_EQ(defaults.hostDelayMs, 2500);
    EXPECT_EQ(defaults.cookies, 0);
    EXPECT_EQ(defaults.cookiesFile, changed.cookiesFile);
}

TEST(WebSettingsColumns, AnOlderFileGetsTheColumnsAtStartUpAndKeepsItsRows) {
    TempDataDir dir;
    dir.CreateTestProject("old", "http://127.0.0.1/old/", dir.file("f"));
    // The template rows take IDs 0 to 2, so the first project has ID 3.
    ProjectRecord before = ReadMasterRowByID(TestDb(), 3);
    before.depth = 5;
    UpdateMasterRow(TestDb(), before);
    dir.StopStore();
    {
        // Rewrite the master table as an older program left it, rows and version included.
        auto db = Database::Open(dir.database(), DatabasePassword());
        // The declaration is looked up by table name, so it must be read before the rename, which
        // also frees the name for the old table.
        const std::string oldCreate = OldCreateMaster(*db);
        db->Exec("ALTER TABLE quorvane RENAME TO current");
        db->Exec(oldCreate);
        // INSERT ... SELECT matches columns by position. The old table has ID last, so the list is
        // cut before the web columns and ID is put at its end.
        db->Exec("INSERT INTO quorvane SELECT " +
                 MasterColumnList().substr(0, MasterColumnList().find(", Responsive")) +
                 ", ID FROM current");
        db->Exec("DROP TABLE current");
        // Renaming and creating tables leave user_version alone; without this line the file would
        // still claim the current layout.
        db->Exec("PRAGMA user_version = 1");
        Statement columns(*db, "PRAGMA table_info(quorvane)");
        int count = 0;
        while (columns.Step())
            ++count;
        // 40 columns and ID make 41, which proves the web columns are gone and the upgrade has
        // something to add.
        EXPECT_EQ(count, 41);
    }

    ASSERT_TRUE(dir.StartStore());
    EXPECT_EQ(SchemaVersion(TestDb()), kSchemaVersion);
    EXPECT_EQ(MasterRowCount(TestDb()), 4);
    const ProjectRecord upgraded = ReadMasterRowByID(TestDb(), 3);
    ExpectWebDefaults(upgraded);
    // The record was read before the rewrite, with depth 5 and web defaults, so equality covers
    // both the kept and the added columns.
    EXPECT_EQ(upgraded, before);
    ExpectWebDefaults(ReadMasterRowByID(TestDb(), kDefaultsRowID));

    // The upgraded file stores the new values like a new one, and a second start adds nothing.
    UpdateMasterRow(TestDb(), WithWebSettings(upgraded));
    dir.StopStore();
    ASSERT_TRUE(dir.StartStore());
    // These values differ from the defaults, so a second start that filled the columns again would
    // be noticed.
    EXPECT_EQ(ReadMasterRowByID(TestDb(), 3), WithWebSettings(upgraded));
}

TEST(WebSettingsColumns, ACompactedFileKeepsItsVersion) {
    TempDataDir dir;
    dir.CreateTestProject("pics", "http://127.0.0.1/", dir.file("f"));
    ASSERT_TRUE(CompactDatabase(*dir.store()));
    // Checked before the restart too, since start-up raises an old version itself and could hide
    // one lost in compaction.
    EXPECT_EQ(SchemaVersion(TestDb()), kSchemaVersion);
    dir.StopStore();
    ASSERT_TRUE(dir.StartStore());
    EXPECT_EQ(SchemaVersion(TestDb()), kSchemaVersion);
    ExpectWebDefaults(ReadMasterRowByID(TestDb(), 3));
}
