// What killed compactions leave behind: removed at the next start and the next compaction,
// only under this program's own names, and never while another program holds the run lock.
#include <gtest/gtest.h>

#include <QLockFile>
#include <QString>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "store/DatabaseMaintenance.h"
#include "store/ProjectStore.h"
#include "store/StoreStartup.h"
#include "support/TempDataDir.h"
#include "support/TestStore.h"

namespace fs = std::filesystem;

namespace {

void Plant(const std::string& path, std::size_t size = 64) {
    std::ofstream(path, std::ios::binary) << std::string(size, 'q');
}

// What a few killed compactions leave: copies with their journals, logs and shared memory.
const std::vector<std::string> kStale = {
    "QJfenn.tmp",          "QJfenn.tmp-journal", "QJfenn1.tmp",
    "QJfenn1.tmp-journal", "QJfenn42.tmp",       "QJfenn42.tmp-wal",
    "QJfenn42.tmp-shm",    "QJfenn9999.tmp",     "QJfenn7.tmp-journal"};

// Names that only look alike, and the database's own files.
const std::vector<std::string> kOthers = {"QJfenn0.tmp",      "QJfenn01.tmp", "QJfenn10000.tmp",
                                          "QJfenn.tmp.bak",   "QJfenn.tmpx",  "qjfenn.tmp",
                                          "QJfenn.tmp-other", "xQJfenn.tmp",  "other.tmp",
                                          "QJfenn-1.tmp",     "QJfenn1a.tmp", "QJfenn.qjf.tmp"};

void PlantAll(const TempDataDir& dir) {
    for (const std::string& name : kStale)
        Plant(dir.file(name));
    for (const std::string& name : kOthers)
        Plant(dir.file(name));
}

void ExpectOnlyOthersLeft(const TempDataDir& dir) {
    for (const std::string& name : kStale)
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir.file(name)))) << name;
    for (const std::string& name : kOthers)
        EXPECT_TRUE(fs::exists(dir.file(name))) << name;
}

}  // namespace

TEST(StaleTemporaries, TheNamesOfThisProgramsCopiesAndNoOthers) {
    for (const std::string& name : kStale)
        EXPECT_TRUE(IsCompactionTemporary(name)) << name;
    for (const std::string& name : kOthers)
        EXPECT_FALSE(IsCompactionTemporary(name)) << name;
    EXPECT_FALSE(IsCompactionTemporary("QJfenn.qjf"));
    EXPECT_FALSE(IsCompactionTemporary("QJfenn.qjf-journal"));
    EXPECT_FALSE(IsCompactionTemporary("QJfenn.qjf.lock"));
}

TEST(StaleTemporaries, TheNextStartRemovesThem) {
    TempDataDir dir;
    dir.CreateTestProject("kept", "http://127.0.0.1/", dir.file("files"));
    dir.StopStore();
    PlantAll(dir);
    ASSERT_TRUE(dir.StartStore());
    ExpectOnlyOthersLeft(dir);
    EXPECT_EQ(ProjectTitles(TestDb()), std::vector<std::string>{"kept"});
}

TEST(StaleTemporaries, TheNextCompactionRemovesThemAndWritesTheFirstName) {
    TempDataDir dir;
    dir.CreateTestProject("kept", "http://127.0.0.1/", dir.file("files"));
    PlantAll(dir);
    ASSERT_TRUE(CompactDatabase(*dir.store()));
    ExpectOnlyOthersLeft(dir);
    EXPECT_EQ(ProjectTitles(TestDb()), std::vector<std::string>{"kept"});
}

// A planted link goes, what it points to stays; a directory of such a name stays.
TEST(StaleTemporaries, LinksAreRemovedWithoutFollowingThemAndDirectoriesStay) {
    TempDataDir outside(false);
    Plant(outside.file("victim"), 100);
    TempDataDir dir;
    fs::create_symlink(outside.file("victim"), dir.file("QJfenn3.tmp"));
    fs::create_directory(dir.file("QJfenn5.tmp"));
    Plant(dir.file("QJfenn5.tmp/inside"));
    ASSERT_TRUE(CompactDatabase(*dir.store()));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.file("QJfenn3.tmp"))));
    EXPECT_EQ(fs::file_size(outside.file("victim")), 100u);
    EXPECT_TRUE(fs::exists(dir.file("QJfenn5.tmp/inside")));
}

// Another program that holds the run lock may be compacting: its copy is live.
TEST(StaleTemporaries, AStartWhileAnotherProgramHoldsTheRunLockLeavesThem) {
    TempDataDir dir;
    dir.StopStore();
    PlantAll(dir);
    {
        QLockFile other(QString::fromStdString(dir.database() + ".lock"));
        ASSERT_TRUE(other.tryLock(0));
        ASSERT_TRUE(dir.StartStore());
        for (const std::string& name : kStale)
            EXPECT_TRUE(fs::exists(dir.file(name))) << name;
        EXPECT_EQ(MasterRowCount(TestDb()), 3);
        dir.StopStore();
    }
    ASSERT_TRUE(dir.StartStore());
    ExpectOnlyOthersLeft(dir);
}
