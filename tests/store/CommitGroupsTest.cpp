// Writes handed to Store::Write from many threads at once are committed in groups: every one
// is committed when its call returns, one that fails leaves the others of its group, and a
// transaction inside a write becomes a savepoint of the group's, or a part of it.
#include <gtest/gtest.h>

#include <future>
#include <latch>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Database.h"
#include "store/Store.h"
#include "support/TempDataDir.h"
#include "support/TestStore.h"

namespace {

std::int64_t Rows(const std::string& where = "1") {
    return CountRows(TestDb(), "SELECT * FROM rows WHERE " + where);
}

class CommitGroupsTest : public testing::Test {
  protected:
    void SetUp() override { TestDb().Exec("CREATE TABLE rows(thread int, n int)"); }

    TempDataDir m_dir;
};

// Each thread checks, on a connection of its own, that its row is there as soon as its Write
// returns: a write is never left for a later commit.
TEST_F(CommitGroupsTest, EveryWriteIsCommittedWhenItsCallReturns) {
    constexpr int kThreads = 16;
    constexpr int kWritesEach = 40;
    std::latch start(kThreads);
    auto writer = [&](int thread) {
        start.arrive_and_wait();
        int missing = 0;
        for (int n = 0; n < kWritesEach; ++n) {
            TestStore().Write([&](Database& db) {
                Transaction transaction(db);
                db.Exec("INSERT INTO rows VALUES(" + std::to_string(thread) + ", " +
                        std::to_string(n) + ")");
                transaction.Commit();
            });
            const std::string mine =
                "thread = " + std::to_string(thread) + " AND n = " + std::to_string(n);
            missing += Rows(mine) == 1 ? 0 : 1;
        }
        return missing;
    };
    std::vector<std::future<int>> writers;
    for (int thread = 0; thread < kThreads; ++thread)
        writers.push_back(std::async(std::launch::async, writer, thread));
    for (auto& done : writers)
        EXPECT_EQ(done.get(), 0);
    EXPECT_EQ(Rows(), kThreads * kWritesEach);
}

// Half the writers fail after their insert: each failure reaches its own caller only, its row
// is undone, and the rows of the writes that shared its group stay.
TEST_F(CommitGroupsTest, AFailedWriteIsUndoneAloneAndReachesOnlyItsCaller) {
    constexpr int kThreads = 12;
    constexpr int kWritesEach = 30;
    std::latch start(kThreads);
    auto writer = [&](int thread) {
        start.arrive_and_wait();
        int thrown = 0;
        for (int n = 0; n < kWritesEach; ++n) {
            try {
                TestStore().Write([&](Database& db) {
                    db.Exec("INSERT INTO rows VALUES(" + std::to_string(thread) + ", " +
                            std::to_string(n) + ")");
                    if (thread % 2 == 1)
                        throw std::runtime_error("refused");
                });
            } catch (const std::runtime_error&) {
                ++thrown;
            }
        }
        return thrown;
    };
    std::vector<std::future<int>> writers;
    for (int thread = 0; thread < kThreads; ++thread)
        writers.push_back(std::async(std::launch::async, writer, thread));
    for (int thread = 0; thread < kThreads; ++thread)
        EXPECT_EQ(writers[thread].get(), thread % 2 == 1 ? kWritesEach : 0) << thread;
    EXPECT_EQ(Rows("thread % 2 = 1"), 0);
    EXPECT_EQ(Rows("thread % 2 = 0"), kThreads / 2 * kWritesEach);
}

// A transaction inside a write that ends without a commit undoes its own statements only.
TEST_F(CommitGroupsTest, ATransactionInsideAWriteIsASavepointOfTheGroup) {
    TestStore().Write([](Database& db) {
        db.Exec("INSERT INTO rows VALUES(1, 1)");
        {
            Transaction undone(db);
            db.Exec("INSERT INTO rows VALUES(1, 2)");
        }
        Transaction kept(db);
        db.Exec("INSERT INTO rows VALUES(1, 3)");
        kept.Commit();
    });
    EXPECT_EQ(Rows(), 2);
    EXPECT_EQ(Rows("n = 2"), 0);
}

// A transaction that is part of the outer one commits nothing of its own: what it wrote goes
// with the write that throws after it, and stays with the write that does not.
TEST_F(CommitGroupsTest, APartOfTheGroupsTransactionGoesWithItsWrite) {
    auto write = [](int n, bool fails) {
        TestStore().Write([=](Database& db) {
            Transaction part(db, Transaction::Inside::Outer);
            db.Exec("INSERT INTO rows VALUES(3, " + std::to_string(n) + ")");
            part.Commit();
            if (fails)
                throw std::runtime_error("refused");
        });
    };
    EXPECT_THROW(write(1, true), std::runtime_error);
    write(2, false);
    EXPECT_EQ(Rows("n = 1"), 0);
    EXPECT_EQ(Rows("n = 2"), 1);
}

// A statement that fails inside a write leaves the writing connection usable for the next.
TEST_F(CommitGroupsTest, AWriteAfterAFailedStatementCommits) {
    EXPECT_THROW(TestStore().Write([](Database& db) { db.Exec("INSERT INTO nowhere VALUES(1)"); }),
                 DbError);
    TestStore().Write([](Database& db) { db.Exec("INSERT INTO rows VALUES(2, 1)"); });
    EXPECT_EQ(Rows(), 1);
}

}  // namespace
