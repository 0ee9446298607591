// The files of a data directory that nothing may be downloaded over: the database and the
// files that come with it, in that directory only.
#include <gtest/gtest.h>

#include <string>

#include "store/StoreFiles.h"

namespace {

struct StoreFileCase {
    const char* label;
    const char* path;       // the file a download would write
    const char* directory;  // the data directory
    bool isStoreFile;
};

class StoreFilesTest : public testing::TestWithParam<StoreFileCase> {};

TEST_P(StoreFilesTest, OnlyTheDatabasesOwnFilesInItsDirectoryAreStoreFiles) {
    const StoreFileCase& c = GetParam();
    EXPECT_EQ(IsStoreFile(c.path, c.directory), c.isStoreFile);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, StoreFilesTest,
    testing::Values(
        StoreFileCase{"database", "/data/dir/QJfenn.qjf", "/data/dir", true},
        StoreFileCase{"write_ahead_log", "/data/dir/QJfenn.qjf-wal", "/data/dir", true},
        StoreFileCase{"shared_memory", "/data/dir/QJfenn.qjf-shm", "/data/dir", true},
        StoreFileCase{"journal", "/data/dir/QJfenn.qjf-journal", "/data/dir", true},
        StoreFileCase{"run_lock", "/data/dir/QJfenn.qjf.lock", "/data/dir", true},
        StoreFileCase{"run_lock_removal", "/data/dir/QJfenn.qjf.lock.rmlock", "/data/dir", true},
        StoreFileCase{"other_directory", "/data/other/QJfenn.qjf", "/data/dir", false},
        StoreFileCase{"beneath_the_directory", "/data/dir/sub/QJfenn.qjf", "/data/dir", false},
        StoreFileCase{"other_name", "/data/dir/QJfenn.qjf.bak", "/data/dir", false},
        StoreFileCase{"other_letter_case", "/data/dir/qjfenn.qjf", "/data/dir", false},
        StoreFileCase{"no_data_directory", "/data/dir/QJfenn.qjf", "", false}),
    [](const testing::TestParamInfo<StoreFileCase>& info) {
        return std::string(info.param.label);
    });

}  // namespace
