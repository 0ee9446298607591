// A connection per thread: transactions of their own, at the same time; what one thread has
// not committed the others do not see; connections closed at a thread's end and by
// compaction, which a connection in use refuses.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>

#include <filesystem>
#include <functional>
#include <future>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "platform/Database.h"
#include "store/DatabaseMaintenance.h"
#include "store/ProjectStore.h"
#include "store/ProjectTables.h"
#include "support/TempDataDir.h"
#include "support/TestStore.h"
#include "support/TransactionHolder.h"

namespace {

constexpr const char* kCreateRows = "CREATE TABLE rows(thread int, n int)";

std::int64_t RowsOf(int thread) {
    return CountRows(TestDb(), "SELECT * FROM rows WHERE thread = " + std::to_string(thread));
}

class StoreConnectionsTest : public testing::Test {
  protected:
    void SetUp() override { TestDb().Exec(kCreateRows); }

    TempDataDir m_dir;
};

// Both threads read, then write, in transactions that overlap: each waits for the other's
// write lock instead of failing, and every row of both is committed.
TEST_F(StoreConnectionsTest, TwoThreadsWriteInTransactionsOfTheirOwnAtTheSameTimeAndBothCommit) {
    constexpr int kTransactions = 20;
    constexpr int kRowsEach = 50;
    std::latch start(2);
    auto writer = [&](int thread) {
        start.arrive_and_wait();
        for (int t = 0; t < kTransactions; ++t) {
            Transaction transaction(TestDb());
            const std::int64_t before = RowsOf(thread);
            Statement insert = TestDb().Cached("INSERT INTO rows VALUES(?, ?)");
            for (int n = 0; n < kRowsEach; ++n) {
                insert.Bind(1, thread).Bind(2, static_cast<int>(before) + n);
                insert.Run();
                insert.Reset();
            }
            transaction.Commit();
        }
    };
    auto first = std::async(std::launch::async, writer, 1);
    auto second = std::async(std::launch::async, writer, 2);
    EXPECT_NO_THROW(first.get());
    EXPECT_NO_THROW(second.get());
    EXPECT_EQ(RowsOf(1), kTransactions * kRowsEach);
    EXPECT_EQ(RowsOf(2), kTransactions * kRowsEach);
    // Each thread numbered its rows from what its own transaction read: no row twice.
    EXPECT_EQ(CountRows(TestDb(), "SELECT DISTINCT thread, n FROM rows"),
              2 * kTransactions * kRowsEach);
}

TEST_F(StoreConnectionsTest, AThreadDoesNotSeeRowsAnotherThreadHasNotCommitted) {
    Database* mine = &TestDb();
    Transaction transaction(*mine);
    mine->Exec("INSERT INTO rows VALUES(1, 1)");
    EXPECT_EQ(RowsOf(1), 1);

    auto seenElsewhere = [&] {
        return std::async(std::launch::async,
                          [&] {
                              EXPECT_NE(&TestDb(), mine);
                              return RowsOf(1);
                          })
            .get();
    };
    EXPECT_EQ(seenElsewhere(), 0);
    transaction.Commit();
    EXPECT_EQ(seenElsewhere(), 1);
}

TEST_F(StoreConnectionsTest, ATransactionEndedWithoutCommitIsRolledBack) {
    {
        Transaction transaction(TestDb());
        TestDb().Exec("INSERT INTO rows VALUES(1, 1)");
    }
    EXPECT_EQ(RowsOf(1), 0);
    EXPECT_FALSE(TestDb().InUse());
}

TEST_F(StoreConnectionsTest, AThreadsConnectionIsKeptForItsLifeAndClosedAtItsEnd) {
    Store& store = *m_dir.store();
    EXPECT_EQ(store.OpenConnectionCount(), 1);
    std::thread([&] {
        Database* first = &TestDb();
        RowsOf(1);
        EXPECT_EQ(&TestDb(), first);
        EXPECT_EQ(store.OpenConnectionCount(), 2);
    }).join();
    EXPECT_EQ(store.OpenConnectionCount(), 1);
}

// Threads that read through the shared reading connection use one connection among them,
// which sees what the others commit and is closed with the others.
TEST_F(StoreConnectionsTest, SharedReadsUseOneConnectionThatSeesCommittedRows) {
    Store& store = *m_dir.store();
    EXPECT_EQ(store.OpenConnectionCount(), 1);
    auto sharedCount = [&] {
        std::int64_t rows = -1;
        store.ReadShared([&](Database& db) { rows = CountRows(db, "SELECT * FROM rows"); });
        return rows;
    };
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i)
        readers.emplace_back([&] { EXPECT_EQ(sharedCount(), 0); });
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(store.OpenConnectionCount(), 2);
    TestDb().Exec("INSERT INTO rows VALUES(1, 1)");
    EXPECT_EQ(sharedCount(), 1);
    store.CloseAllConnections();
    EXPECT_EQ(store.OpenConnectionCount(), 0);
    EXPECT_EQ(sharedCount(), 1);  // opened again
}

// A checkpoint asked for right before the store ends runs on a job thread: the store's end
// waits for one under way, and one that starts later finds the store closed. No connection
// is used after its store (the sanitizer build tells), and every row stays.
TEST_F(StoreConnectionsTest, ACheckpointAskedForAtTheEndNeverOutlivesItsStore) {
    constexpr int kRounds = 40;
    for (int round = 0; round < kRounds; ++round) {
        ASSERT_TRUE(m_dir.StartStore());
        m_dir.store()->Write([](Database& db) { db.Exec("INSERT INTO rows VALUES(1, 1)"); });
        m_dir.store()->CheckpointSoon();
        if (round % 2 == 1)
            std::this_thread::sleep_for(std::chrono::microseconds(200 * round));
        m_dir.StopStore();
    }
    ASSERT_TRUE(m_dir.StartStore());
    EXPECT_EQ(RowsOf(1), kRounds);
}

// A shared read under way counts as another thread's use.
TEST_F(StoreConnectionsTest, ASharedReadUnderWayKeepsTheStoreInUse) {
    Store& store = *m_dir.store();
    std::promise<void> reading;
    std::promise<void> release;
    std::thread reader([&] {
        store.ReadShared([&](Database&) {
            reading.set_value();
            release.get_future().wait();
        });
    });
    reading.get_future().wait();
    EXPECT_THROW(store.RequireOtherThreadsIdle(), DbError);
    release.set_value();
    reader.join();
    EXPECT_NO_THROW(store.RequireOtherThreadsIdle());
}

TEST_F(StoreConnectionsTest, ClosingEveryConnectionIsRefusedWhileAThreadHoldsATransaction) {
    Store& store = *m_dir.store();
    {
        TransactionHolder holder;
        EXPECT_THROW(store.CloseAllConnections(), DbError);
        EXPECT_EQ(store.OpenConnectionCount(), 2);
        holder.Release();
        EXPECT_TRUE(holder.Committed());
    }
    EXPECT_EQ(RowsOf(1), 1);
    store.CloseAllConnections();
    EXPECT_EQ(store.OpenConnectionCount(), 0);
    // The next use opens this thread's connection again.
    EXPECT_EQ(RowsOf(1), 1);
    EXPECT_EQ(store.OpenConnectionCount(), 1);
}

TEST_F(StoreConnectionsTest, ClosingEveryConnectionIsRefusedWhileAStatementIsOpen) {
    Store& store = *m_dir.store();
    TestDb().Exec("INSERT INTO rows VALUES(1, 1), (1, 2)");
    {
        Statement rows(TestDb(), "SELECT * FROM rows");
        ASSERT_TRUE(rows.Step());
        EXPECT_THROW(store.CloseAllConnections(), DbError);
        EXPECT_TRUE(rows.Step());
    }
    EXPECT_NO_THROW(store.CloseAllConnections());
}

TEST_F(StoreConnectionsTest, CompactionLeavesTheFileAloneWhileAThreadHoldsATransaction) {
    const auto written = std::filesystem::last_write_time(m_dir.database());
    {
        TransactionHolder holder;
        EXPECT_FALSE(CompactDatabase(*m_dir.store()));
        holder.Release();
        EXPECT_TRUE(holder.Committed());
    }
    EXPECT_EQ(std::filesystem::last_write_time(m_dir.database()), written);
    EXPECT_EQ(RowsOf(1), 1);
    EXPECT_TRUE(CompactDatabase(*m_dir.store()));
    EXPECT_EQ(RowsOf(1), 1);
}

// SQLite's busy handler on this thread's connection: counts its calls, then retries.
int CountBusy(void* calls, int) {
    ++*static_cast<int*>(calls);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 1;
}

struct WaitingWrite {
    const char* name;
    std::function<void()> write;  // writes the row (2, 1) on this thread's connection
};

class WriterTurns : public StoreConnectionsTest,
                    public testing::WithParamInterface<WaitingWrite> {};

// While another thread's transaction is open, a write waits for the store's writer turn, not
// in SQLite's busy handler (which sleeps), and goes through once that transaction committed.
TEST_P(WriterTurns, AWriteWaitsForAnOpenTransactionOnTheWriterTurn) {
    TransactionHolder holder;
    auto waiting = std::async(std::launch::async, [] {
        int busyCalls = 0;
        sqlite3_busy_handler(TestDb().handle(), &CountBusy, &busyCalls);
        GetParam().write();
        return busyCalls;
    });
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    holder.Release();
    EXPECT_EQ(waiting.get(), 0);
    EXPECT_TRUE(holder.Committed());
    EXPECT_EQ(RowsOf(1), 1);
    EXPECT_EQ(RowsOf(2), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Writes, WriterTurns,
    testing::Values(WaitingWrite{"Statement",
                                 [] { TestDb().Cached("INSERT INTO rows VALUES(2, 1)").Run(); }},
                    WaitingWrite{"Transaction",
                                 [] {
                                     Transaction transaction(TestDb());
                                     TestDb().Exec("INSERT INTO rows VALUES(2, 1)");
                                     transaction.Commit();
                                 }}),
    [](const testing::TestParamInfo<WaitingWrite>& info) { return std::string(info.param.name); });

}  // namespace
