// The run lock beside the database: held elsewhere it refuses, left by a dead process it is
// taken over.
#include <gtest/gtest.h>

#include <QLockFile>

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "control/RunLock.h"
#include "support/TempDataDir.h"

namespace {

TEST(RunLockTest, RefusedWhileAnotherHolderLives) {
    TempDataDir dir(false);
    QLockFile other(QString::fromStdString(dir.database() + ".lock"));
    ASSERT_TRUE(other.tryLock(0));
    EXPECT_FALSE(dir.workspace().runLock.Acquire(dir.path()));
    other.unlock();
    EXPECT_TRUE(dir.workspace().runLock.Acquire(dir.path()));
    EXPECT_TRUE(dir.workspace().runLock.Acquire(dir.path()));  // held already
    dir.workspace().runLock.Release();
    EXPECT_FALSE(dir.workspace().runLock.Held());
}

TEST(RunLockTest, StaleLockOfAKilledProcessIsTakenOver) {
    TempDataDir dir(false);
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    ASSERT_GT(child, 0);
    waitpid(child, nullptr, 0);
    std::ofstream(dir.database() + ".lock") << child << "\nfennwick-cli\n\n";
    EXPECT_TRUE(dir.workspace().runLock.Acquire(dir.path()));
    dir.workspace().runLock.Release();
}

}  // namespace
