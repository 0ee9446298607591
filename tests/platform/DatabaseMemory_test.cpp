// What a connection costs in memory: the engine opens one per thread, so each must stay small
// however its page cache is first filled.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Database.h"
#include "support/TempDataDir.h"

namespace {

constexpr const char* kPassphrase = "271543";

TEST(DatabaseMemory, AConnectionThatReadsAFewPagesHoldsLittle) {
    TempDataDir dir{false};
    const std::string path = dir.file("small.db");
    {
        auto db = Database::Open(path, std::string(kPassphrase));
        db->Exec("CREATE TABLE t(n int, s text)");
        db->Exec(
            "WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < 400) "
            "INSERT INTO t SELECT n, printf('%0100d', n) FROM k");
    }
    constexpr int kConnections = 8;
    const sqlite3_int64 before = sqlite3_memory_used();
    std::vector<std::unique_ptr<Database>> connections;
    for (int i = 0; i < kConnections; ++i) {
        connections.push_back(Database::Open(path, std::string(kPassphrase)));
        EXPECT_EQ(CountRows(*connections.back(), "SELECT n FROM t WHERE n > 390"), 10);
    }
    const sqlite3_int64 each = (sqlite3_memory_used() - before) / kConnections;
    // About 80 KiB (schema, statements, the cipher's buffers, the pages read); SQLite's block
    // of 20 pages for the first fill of a page cache would add some 60 KiB.
    EXPECT_LT(each, 110 * 1024);
}

}  // namespace
