// Compact Data and the temporary names it writes through.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/Database.h"
#include "store/DatabaseMaintenance.h"
#include "store/ProjectStore.h"
#include "store/ProjectTables.h"
#include "store/StoreStartup.h"
#include "support/TempDataDir.h"
#include "support/TestStore.h"

namespace fs = std::filesystem;

namespace {

// Runs compaction against a real store in a temporary data directory and looks at what is left on
// disk and in the database. TempDataDir supplies the directory and its store, and TestDb() gives
// the connection, which is read again after CompactDatabase to show that it still works. The name
// tests block temporary names with a file or with directories, which Touch and create_directory
// put there beforehand. The last test stops the store and reads the database file with an outside
// tool.
void Touch(const std::string& path) {
    std::ofstream out(path);
}

}  // namespace

// The name is chosen among what is left; a leftover copy itself goes with the next compaction.
TEST(Compaction, ALeftoverTemporaryFileMakesTheChoiceTakeTheNextName) {
    TempDataDir dir;
    Touch(dir.file("QJfenn.tmp"));
    EXPECT_EQ(ChooseTemporaryName(dir.path()), dir.file("QJfenn1.tmp"));
    // A trailing slash must not end up doubled, since the result is compared as a string with the
    // same path as above.
    EXPECT_EQ(ChooseTemporaryName(dir.path() + "/"), dir.file("QJfenn1.tmp"));
    EXPECT_TRUE(CompactDatabase(*dir.store()));
    EXPECT_FALSE(fs::exists(dir.file("QJfenn.tmp")));
    EXPECT_FALSE(fs::exists(dir.file("QJfenn1.tmp")));
    EXPECT_EQ(MasterRowCount(TestDb()), 3);
}

TEST(Compaction, EveryRowSurvivesAndTheConnectionWorksAfterwards) {
    TempDataDir dir;
    dir.CreateTestProject("pics", "http://127.0.0.1/", dir.file("files"));
    // A new file table already holds one row, so this insert makes two. Its status "D" counts as
    // queued, as the start link does, which gives the 2 expected below.
    TestDb().Exec(
        "INSERT INTO \"picsF\"(FileURL, Status, ID) VALUES('http://127.0.0.1/a.jpg', 'D', 1)");
    dir.CreateTestProject("docs", "http://127.0.0.1/d/", dir.file("files"));
    DropLinkTable(TestDb(), "docs");
    DropFileTable(TestDb(), "docs");
    // With its tables dropped and its row deleted, "docs" must not come back through the copy.
    DeleteMasterRows(TestDb(), "docs");

    ASSERT_TRUE(CompactDatabase(*dir.store()));
    // Three template rows and the one for "pics".
    EXPECT_EQ(MasterRowCount(TestDb()), 4);
    EXPECT_EQ(ProjectTitles(TestDb()), std::vector<std::string>{"pics"});
    EXPECT_EQ(CountRows(TestDb(), SelectAllOrdered(LinkTableName("pics"))), 1);
    EXPECT_EQ(CountRows(TestDb(), SelectAllOrdered(FileTableName("pics"))), 2);
    std::atomic<int> queued{-1};
    std::atomic<int> downloaded{-1};
    CountQueues(TestDb(), "pics", queued, downloaded);
    EXPECT_EQ(queued, 2);
    EXPECT_EQ(downloaded, 0);

    // Still encrypted, and a new project can be made at once.
    EXPECT_THROW(Database::Open(dir.database(), std::nullopt), DbError);
    dir.CreateTestProject("more", "http://127.0.0.1/m/", dir.file("files"));
    EXPECT_EQ(MasterRowCount(TestDb()), 5);
}

// Directories are never removed as leftovers, so they keep every name taken.
TEST(Compaction, AllTemporaryNamesTakenDoesNothing) {
    TempDataDir dir;
    fs::create_directory(dir.file("QJfenn.tmp"));
    // With the unnumbered name above, this takes 10000 names, the last being QJfenn9999.tmp.
    for (int n = 1; n <= 9999; ++n)
        fs::create_directory(dir.file("QJfenn" + std::to_string(n) + ".tmp"));
    EXPECT_FALSE(ChooseTemporaryName(dir.path()).has_value());
    EXPECT_FALSE(CompactDatabase(*dir.store()));
    EXPECT_EQ(MasterRowCount(TestDb()), 3);
}

TEST(Compaction, ADirectoryOfTheNameCountsAsTaken) {
    TempDataDir dir;
    fs::create_directory(dir.file("QJfenn.tmp"));
    EXPECT_EQ(ChooseTemporaryName(dir.path()), dir.file("QJfenn1.tmp"));
}

TEST(Compaction, TheCommandLineToolOpensTheFileOnlyWithThePassword) {
    if (std::system("command -v sqlcipher > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "no sqlcipher tool";
    TempDataDir dir;
    CompactDatabase(*dir.store());
    // The store is stopped before the tool reads the file, so the program no longer has it in use.
    dir.StopStore();
    const std::string keyed =
        "printf \"PRAGMA key='271543';\\n.tables\\n\" | sqlcipher '" + dir.database() + "' 2>&1";
    // The tool's error output is joined to its normal output, because the refusal looked for below
    // is an error message.
    const std::string plain = "printf '.tables\\n' | sqlcipher '" + dir.database() + "' 2>&1";
    auto run = [](const std::string& command) {
        std::string out;
        FILE* pipe = popen(command.c_str(), "r");
        char buffer[256];
        // If popen fails, the loop is skipped and the result is empty, so both checks below fail
        // instead of passing by accident.
        while (pipe != nullptr && fgets(buffer, sizeof buffer, pipe) != nullptr)
            out += buffer;
        if (pipe != nullptr)
            pclose(pipe);
        return out;
    };
    EXPECT_NE(run(keyed).find("quorvane"), std::string::npos);
    EXPECT_NE(run(plain).find("not a database"), std::string::npos);
}
