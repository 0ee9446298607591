// The store's connections share one key derivation: threads that open theirs at once wait for
// the one derivation and read the same rows; after compaction replaced the file (a new salt)
// they derive the new file's key.
#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

#include "platform/Database.h"
#include "platform/DatabaseKey.h"
#include "store/DatabaseMaintenance.h"
#include "store/ProjectStore.h"
#include "support/TempDataDir.h"
#include "support/TestStore.h"

namespace {

constexpr int kThreads = 8;

// kThreads threads open their connections of the test's store at the same moment; each
// returns the number of master rows its connection reads.
std::vector<int> RowsSeenByThreadsOpeningAtOnce() {
    std::vector<int> seen(kThreads, -1);
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            seen[t] = MasterRowCount(TestDb());
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    return seen;
}

TEST(StoreKey, ThreadsOpeningAtOnceShareOneDerivation) {
    TempDataDir dir;
    ForgetAllRawDatabaseKeys();
    const std::uint64_t before = RawDatabaseKeyDerivations();
    EXPECT_EQ(RowsSeenByThreadsOpeningAtOnce(), std::vector<int>(kThreads, 3));
    EXPECT_EQ(RawDatabaseKeyDerivations() - before, 1u);
}

TEST(StoreKey, ConnectionsOpenedAgainAfterCompactionDeriveTheNewFilesKey) {
    TempDataDir dir;
    const std::uint64_t before = RawDatabaseKeyDerivations();
    ASSERT_TRUE(CompactDatabase(*dir.store()));
    EXPECT_EQ(RowsSeenByThreadsOpeningAtOnce(), std::vector<int>(kThreads, 3));
    EXPECT_EQ(MasterRowCount(TestDb()), 3);
    // The compaction's own open of the old file used the kept key; the new file, with its
    // new salt, needed one derivation, shared by every thread.
    EXPECT_EQ(RawDatabaseKeyDerivations() - before, 1u);
}

}  // namespace
