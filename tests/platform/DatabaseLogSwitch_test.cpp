// Connections that switch one file to write-ahead logging at the same moment, as the first
// threads to open a compacted file do: every one of them gets its connection.
#include <gtest/gtest.h>

#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/Database.h"
#include "support/TempDataDir.h"

namespace {

constexpr const char* kPassphrase = "271543";
constexpr int kThreads = 8;
constexpr int kRounds = 10;

TEST(DatabaseLogSwitch, ConnectionsSwitchingOneFileAtOnceAllGetTheirConnection) {
    TempDataDir dir{false};
    for (int round = 0; round < kRounds; ++round) {
        const std::string path = dir.file("switch" + std::to_string(round) + ".db");
        Database::Open(path, std::string(kPassphrase))->Exec("CREATE TABLE t(n int)");
        std::latch start(kThreads);
        std::vector<int> failures(kThreads, 0);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                start.arrive_and_wait();
                try {
                    Database::Open(path, std::string(kPassphrase))->UseWriteAheadLog();
                } catch (const DbError&) {
                    failures[t] = 1;
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(failures, std::vector<int>(kThreads, 0)) << "round " << round;
    }
}

}  // namespace
