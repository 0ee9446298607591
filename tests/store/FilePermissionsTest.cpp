// The database holds the sites' passwords: it, its companions and a data directory the
// program creates are its owner's alone, whatever the umask.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Database.h"
#include "platform/Settings.h"
#include "store/DatabaseMaintenance.h"
#include "store/ProjectStore.h"
#include "store/StoreStartup.h"
#include "support/TempDataDir.h"
#include "support/TestStore.h"

namespace fs = std::filesystem;

namespace {

// Creates databases, logs, journals and directories under several umasks and compares their exact
// permission bits. ScopedUmask comes before TempDataDir in each parameterised test, so that the
// files are made under the mask and it is restored only after the directory object is gone. ModeOf
// uses lstat, so a link is not followed, and drops the file type: 0100600 becomes 0600. For a
// missing file it gives -1, which equals none of the expected modes, so absence fails a check too.
mode_t ModeOf(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0)
        return static_cast<mode_t>(-1);
    return status.st_mode & 07777;
}

// The umask belongs to the whole process, so the destructor restores the old one even when an
// ASSERT leaves the test early. Copying is disabled because a second destructor would set it
// again.
class ScopedUmask {
  public:
    explicit ScopedUmask(mode_t mask) : m_previous(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_previous); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

  private:
    mode_t m_previous;
};

class FilePermissions : public testing::TestWithParam<mode_t> {};

// A file created with the usual 0666 would get 0644, 0666, 0600 and 0400 under these masks. The
// last one also takes the owner's write bit, so 0600 has to hold in both directions: nothing extra
// for others and nothing lost for the owner.
INSTANTIATE_TEST_SUITE_P(Umasks, FilePermissions,
                         testing::Values(mode_t{022}, mode_t{0}, mode_t{077}, mode_t{0277}));

}  // namespace

TEST_P(FilePermissions, ANewDatabaseAndItsLogAndSharedMemoryAreOwnerOnly) {
    const ScopedUmask mask(GetParam());
    TempDataDir dir;
    EXPECT_EQ(ModeOf(dir.database()), 0600);
    dir.CreateTestProject("secret", "http://127.0.0.1/", dir.file("files"));
    ASSERT_TRUE(fs::exists(dir.database() + "-wal"));
    EXPECT_EQ(ModeOf(dir.database() + "-wal"), 0600);
    EXPECT_EQ(ModeOf(dir.database() + "-shm"), 0600);
}

TEST_P(FilePermissions, ACompactedDatabaseIsOwnerOnly) {
    const ScopedUmask mask(GetParam());
    TempDataDir dir;
    dir.CreateTestProject("secret", "http://127.0.0.1/", dir.file("files"));
    ASSERT_TRUE(CompactDatabase(*dir.store()));
    EXPECT_EQ(ModeOf(dir.database()), 0600);
    // A write after the compaction brings the log and shared memory into use again beside the new
    // file.
    dir.CreateTestProject("more", "http://127.0.0.1/m/", dir.file("files"));
    EXPECT_EQ(ModeOf(dir.database() + "-wal"), 0600);
    EXPECT_EQ(ModeOf(dir.database() + "-shm"), 0600);
}

// A rollback journal (as compaction's copy writes one) gets the database file's mode.
TEST_P(FilePermissions, AJournalIsOwnerOnly) {
    const ScopedUmask mask(GetParam());
    // The database is opened directly here, since the test needs its own journal mode.
    TempDataDir dir(false);
    const std::string path = dir.file("QJfenn.tmp");
    auto db = Database::Open(path, DatabasePassword());
    db->Exec("PRAGMA journal_mode=DELETE");
    db->Exec("CREATE TABLE t(x)");
    db->Exec("BEGIN");
    db->Exec("INSERT INTO t VALUES(zeroblob(100000))");
    // In DELETE mode the journal exists only while the transaction is open, so it must be examined
    // before the COMMIT.
    ASSERT_TRUE(fs::exists(path + "-journal"));
    EXPECT_EQ(ModeOf(path + "-journal"), 0600);
    db->Exec("COMMIT");
}

TEST_P(FilePermissions, ADataDirectoryTheProgramCreatesIsOwnerOnly) {
    const ScopedUmask mask(GetParam());
    TempDataDir home(false);
    // Two parent levels are missing as well, and each of them must come out as 0700.
    const std::string data = home.file("new/levels/data");
    // A false result means success: the call gives true for a path that is a plain file, as the
    // next test shows.
    ASSERT_FALSE(CreateDataDirectory(data + "/"));
    EXPECT_EQ(ModeOf(home.file("new")), 0700);
    EXPECT_EQ(ModeOf(home.file("new/levels")), 0700);
    EXPECT_EQ(ModeOf(data), 0700);
}

TEST(FilePermissionsOfExisting, AnExistingDirectoryKeepsItsMode) {
    TempDataDir home(false);
    const std::string data = home.file("shared");
    // The chmod that follows sets the mode outright, so the umask of the test run does not matter.
    fs::create_directory(data);
    ::chmod(data.c_str(), 0755);
    EXPECT_FALSE(CreateDataDirectory(data));
    EXPECT_EQ(ModeOf(data), 0755);
    const std::string file = home.file("plain");
    std::ofstream(file) << "x";
    EXPECT_TRUE(CreateDataDirectory(file));
}

// A database written by an earlier version, readable by everybody, is closed to others when
// the program opens it; so are a log and shared memory left beside it.
TEST(FilePermissionsOfExisting, AnOpenTakesOthersPermissionsOffTheDatabaseAndItsLog) {
    TempDataDir dir;
    dir.CreateTestProject("secret", "http://127.0.0.1/", dir.file("files"));
    dir.StopStore();
    // The temporary stream closes at the end of the statement, leaving an empty file that adds
    // nothing to the database but has a mode to correct.
    std::ofstream(dir.database() + "-wal") << "";
    std::ofstream(dir.database() + "-journal") << "";
    for (const char* suffix : {"", "-wal", "-journal"})
        ::chmod((dir.database() + suffix).c_str(), 0644);
    ASSERT_TRUE(dir.StartStore());
    for (const char* suffix : {"", "-wal", "-journal"})
        EXPECT_EQ(ModeOf(dir.database() + suffix), 0600) << suffix;
    EXPECT_EQ(ProjectTitles(TestDb()), std::vector<std::string>{"secret"});
}
