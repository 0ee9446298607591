// A connection whose commits leave checkpoints to someone else: its commits never copy the
// write-ahead log into the file, it calls for a checkpoint once per `pages` of log, and a
// passive checkpoint on another connection copies the whole log while nobody reads it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/Database.h"
#include "support/TempDataDir.h"

namespace {

// The write-ahead log's frames, from its size: a header, then a page and its frame header each.
std::uintmax_t FramesInLog(const std::string& path) {
    constexpr std::uintmax_t kPage = 4096;
    const std::uintmax_t size = std::filesystem::file_size(path + "-wal");
    return size <= 32 ? 0 : (size - 32) / (kPage + 24);
}

TEST(DatabaseLogGrowth, CommitsCallForCheckpointsOncePerPagesAndCopyNothing) {
    TempDataDir dir(false);
    const std::string path = dir.path() + "/log.db";
    auto writer = Database::Open(path, std::nullopt);
    writer->UseWriteAheadLog();
    writer->Exec("CREATE TABLE rows(n int, pad blob)");
    int calls = 0;
    writer->CallWhenLogGrows(100, [&calls] { ++calls; });
    // Each commit adds a page or more to the log: more than the 1000 pages at which SQLite
    // itself would checkpoint in a commit.
    for (int n = 0; n < 1200; ++n)
        writer->Exec("INSERT INTO rows VALUES(" + std::to_string(n) + ", zeroblob(3000))");

    // Nothing was copied: the log was never started again from its beginning, and the
    // database file holds no more than it did before the inserts.
    const std::uintmax_t frames = FramesInLog(path);
    EXPECT_GE(frames, 1200u);
    EXPECT_LT(std::filesystem::file_size(path), 3 * 4096u) << "a commit checkpointed the log";
    EXPECT_GE(calls, static_cast<int>(frames / 100) - 1);
    EXPECT_LE(calls, static_cast<int>(frames / 100));

    auto other = Database::Open(path, std::nullopt);
    other->UseWriteAheadLog();
    other->CheckpointPassive();
    EXPECT_GT(std::filesystem::file_size(path), 1200 * 3000u);
    EXPECT_EQ(CountRows(*other, "SELECT * FROM rows"), 1200);
}

}  // namespace
