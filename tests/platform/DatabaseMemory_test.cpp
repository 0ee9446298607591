// What a connection costs in memory: the engine opens one per thread, so each must stay small
// however its page cache is first filled.
#include <malloc.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Database.h"
#include "support/TempDataDir.h"

namespace {

constexpr const char* kPassphrase = "271543";

// The bytes the process has taken from the allocator (SQLite keeps no statistics here).
std::size_t BytesInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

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
    const std::size_t before = BytesInUse();
    std::vector<std::unique_ptr<Database>> connections;
    for (int i = 0; i < kConnections; ++i) {
        connections.push_back(Database::Open(path, std::string(kPassphrase)));
        EXPECT_EQ(CountRows(*connections.back(), "SELECT n FROM t WHERE n > 390"), 10);
    }
    const std::size_t each = (BytesInUse() - before) / kConnections;
    // About 80 KiB (schema, statements, the cipher's buffers, the pages read); SQLite's block
    // of 20 pages for the first fill of a page cache would add some 60 KiB.
    EXPECT_LT(each, 110u * 1024);
}

}  // namespace
