// Project control keeps its state in the workspace it is handed: two workspaces of one process
// never see each other's project, status, front-end or run lock.
#include <gtest/gtest.h>

#include "RecordingFrontEnd.h"
#include "control/ProjectCommands.h"
#include "control/RunControl.h"
#include "control/Workspace.h"
#include "platform/Database.h"
#include "store/Store.h"
#include "support/TempDataDir.h"

namespace {

class TwoWorkspacesTest : public testing::Test {
  protected:
    TempDataDir m_dir;
    Workspace& m_first = m_dir.workspace();
    RecordingFrontEnd m_firstFrontEnd{m_first};
    Workspace m_second;
    RecordingFrontEnd m_secondFrontEnd{m_second};

    TwoWorkspacesTest() { m_second.SetStore(m_dir.store()); }
};

// With no store set, what reaches the store fails as while no store is open: the data
// units end with DbError and the data directory is "".
TEST(WorkspaceStore, WithoutAStoreItsStoreCannotBeReached) {
    Workspace workspace;
    EXPECT_THROW(workspace.store(), DbError);
    EXPECT_THROW(workspace.db(), DbError);
    EXPECT_EQ(workspace.dataDirectory(), "");
}

TEST(WorkspaceStore, ReachesTheStoreItIsSetToUntilTheStoreEnds) {
    TempDataDir dir;
    Workspace& workspace = dir.workspace();
    ASSERT_NE(dir.store(), nullptr);
    EXPECT_EQ(&workspace.store(), dir.store());
    EXPECT_EQ(&workspace.db(), &dir.store()->ThisThreadsConnection());
    EXPECT_EQ(workspace.dataDirectory(), dir.path());
    dir.StopStore();
    EXPECT_THROW(workspace.store(), DbError);
    EXPECT_EQ(workspace.dataDirectory(), "");
}

TEST_F(TwoWorkspacesTest, OpenChangesOnlyTheWorkspaceItIsHanded) {
    m_dir.CreateTestProject("kept", "http://127.0.0.1:9/", m_dir.file("kept"));
    m_dir.CreateTestProject("other", "http://127.0.0.1:9/", m_dir.file("other"));
    ASSERT_TRUE(OpenProject(m_first, "kept"));

    ASSERT_TRUE(OpenProject(m_second, "other"));

    EXPECT_EQ(m_second.currentProject.title, "other");
    EXPECT_EQ(m_second.status().state, RUN_WAITING);
    EXPECT_EQ(m_secondFrontEnd.Captions(), std::vector<std::string>{"Project other is waiting"});
    EXPECT_EQ(m_first.currentProject.title, "kept");
    EXPECT_EQ(m_firstFrontEnd.Captions(), std::vector<std::string>{"Project kept is waiting"});
}

TEST_F(TwoWorkspacesTest, EachWorkspaceHoldsItsOwnRunLock) {
    ASSERT_TRUE(m_first.runLock.Acquire(m_dir.path()));
    EXPECT_FALSE(m_second.runLock.Acquire(m_dir.path()));
    EXPECT_FALSE(m_second.runLock.Held());
    // The second workspace refuses what needs the lock and says so through its own front-end.
    EXPECT_FALSE(CompactData(m_second));
    EXPECT_EQ(m_secondFrontEnd.Messages().size(), 1U);
    EXPECT_TRUE(m_firstFrontEnd.Messages().empty());
    m_first.runLock.Release();
    EXPECT_TRUE(m_second.runLock.Acquire(m_dir.path()));
    m_second.runLock.Release();
}

TEST(WorkspaceTest, WithoutAFrontEndNothingIsShownAndTheCommandsStillWork) {
    TempDataDir dir;
    dir.CreateTestProject("quiet", "http://127.0.0.1:9/", dir.file("quiet"));
    EXPECT_TRUE(OpenProject(dir.workspace(), "quiet"));
    EXPECT_EQ(dir.workspace().status().state, RUN_WAITING);
}

}  // namespace
