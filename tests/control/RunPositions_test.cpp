// Where a run starts: the retry of failed rows, the counts, and the first pending link and
// file in ID order.
#include <gtest/gtest.h>

#include "control/RunPositions.h"
#include "platform/Database.h"
#include "store/ProjectStore.h"
#include "store/ProjectTables.h"
#include "support/TempDataDir.h"
#include "support/TestRun.h"
#include "support/TestStore.h"

namespace {

// Checks where a run begins in a project whose link and file rows are partly finished, partly
// failed and partly pending. SetUp fills both tables and takes the retry flag from the test
// parameter, so the same rows are run once without the retry and once with it. The test then
// begins a run, calls PrepareRunCounts, SetLinkPositions and SetFilePositions in that order, and
// compares the run context with the rows in the database. A separate test covers a project that
// has nothing left to do.
class RunPositionsTest : public testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        m_dir.CreateTestProject("pos", "http://h/", m_dir.file("dl"));
        // Links: 1 O, 2 F, 3 D, 4 D.  Files: 0 first, 1 O, 2 F, 3 O, 4 D.
        TestDb().Exec(
            "UPDATE \"posL\" SET Status = 'O' WHERE ID = 1;"
            "INSERT INTO \"posL\" VALUES('http://h/2', '', 'F', 0, 2, 250, 1, 2);"
            "INSERT INTO \"posL\" VALUES('http://h/3', '', 'D', 0, 3, 250, 1, 3);"
            "INSERT INTO \"posL\" VALUES('http://h/4', '', 'D', 0, 4, 250, 1, 4);"
            "INSERT INTO \"posF\"(FileURL, Status, ID) VALUES('http://h/a', 'O', 1);"
            "INSERT INTO \"posF\"(FileURL, Status, ID) VALUES('http://h/b', 'F', 2);"
            "INSERT INTO \"posF\"(FileURL, Status, ID) VALUES('http://h/c', 'O', 3);"
            "INSERT INTO \"posF\"(FileURL, Status, ID) VALUES('http://h/d', 'D', 4);");
        m_dir.workspace().currentProject.retryFailed = GetParam();
    }
    // Reads the table itself, not the run context, so it shows that the retry changed the stored
    // rows.
    static int Count(const char* table, char status) {
        return static_cast<int>(
            CountRows(TestDb(), SelectByStatus(QuoteIdentifier(table), status)));
    }
    TempDataDir m_dir;
};

TEST_P(RunPositionsTest, StartFromTheFirstPendingRows) {
    const bool retry = GetParam() != 0;
    TestRun test{m_dir.store()};
    RunContext& run = test.Begin(m_dir.workspace().currentProject);
    // Starts at a value no count can have, so a call that leaves it unset cannot pass.
    int pendingLinks = -1;
    std::string failure;
    ASSERT_TRUE(PrepareRunCounts(run, pendingLinks, failure)) << failure;
    ASSERT_TRUE(SetLinkPositions(run, failure)) << failure;
    ASSERT_TRUE(SetFilePositions(run, failure)) << failure;
    EXPECT_EQ(pendingLinks, retry ? 3 : 2);
    // Links and files together: with the retry links 2, 3, 4 and files 2, 4 make 5; without it
    // links 3, 4 and file 4 make 3.
    EXPECT_EQ(run.status.queued, retry ? 5 : 3);
    EXPECT_EQ(run.status.downloaded, 2);
    EXPECT_EQ(Count("posL", 'F'), retry ? 0 : 1);
    EXPECT_EQ(Count("posF", 'F'), retry ? 0 : 1);
    EXPECT_EQ(run.links.position, retry ? 1 : 2);  // ID - 1 of the first pending link
    EXPECT_EQ(run.links.count, 4);
    EXPECT_EQ(run.links.lastLinkID, 4);
    EXPECT_EQ(run.files.scanPosition, retry ? 2 : 4);  // ID of the first pending file
    EXPECT_EQ(run.files.lastFileID, 4);
}

INSTANTIATE_TEST_SUITE_P(RetryFailed, RunPositionsTest, testing::Values(0, 1));

TEST(RunPositionsNothingPending, PositionsAreTheRowCounts) {
    TempDataDir dir;
    dir.CreateTestProject("done", "http://h/", dir.file("dl"));
    TestDb().Exec("UPDATE \"doneL\" SET Status = 'O'");
    TestRun test{dir.store()};
    RunContext& run = test.Begin(dir.workspace().currentProject);
    int pendingLinks = -1;
    std::string failure;
    ASSERT_TRUE(PrepareRunCounts(run, pendingLinks, failure)) << failure;
    ASSERT_TRUE(SetLinkPositions(run, failure)) << failure;
    ASSERT_TRUE(SetFilePositions(run, failure)) << failure;
    EXPECT_EQ(pendingLinks, 0);
    EXPECT_EQ(run.links.position, 1);
    // The file table holds one row, with ID 0, so the position 1 lies just past the last ID.
    EXPECT_EQ(run.files.scanPosition, 1);
    EXPECT_EQ(run.files.lastFileID, 0);
    EXPECT_EQ(run.status.queued, 0);
}

}  // namespace
