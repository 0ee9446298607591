// The project's maximum size reaches the downloads: a file that passes it ends "F".
#include "SchedulerFixture.h"
#include "run/SlotTable.h"

namespace {

TEST_F(SchedulerTest, FileBeyondTheMaximumSizeEndsFailedAndIsNotKept) {
    Project().maximumKb = 1;  // KB
    m_run.status.queued.store(2);
    TestRoute big;
    big.body = PatternBytes(30 * 1024);
    big.sendContentLength = false;  // only the transfer itself can tell
    m_server.Route("/big.zip", big);
    TestRoute small;
    small.body = PatternBytes(1024);
    m_server.Route("/small.zip", small);
    AddFileRow(1, m_server.Url("/big.zip"));
    AddFileRow(2, m_server.Url("/small.zip"));
    ASSERT_TRUE(RunToTheEnd());
    EXPECT_EQ(FileStatus(1), "F");
    EXPECT_EQ(FileStatus(2), "O");
    EXPECT_FALSE(FileExists(Dl("big.zip")));
    EXPECT_EQ(ReadWholeFile(Dl("small.zip")), small.body);
    EXPECT_EQ(m_server.RequestCount("/big.zip"), 1);
}

}  // namespace
