// Runs against the loopback server, in process: New to "Accomplished!", Pause and Run
// continuing, Run with only files pending, Delete of a running project.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLockFile>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "RecordingFrontEnd.h"
#include "control/EngineThreads.h"
#include "control/ProjectCommands.h"
#include "control/RunControl.h"
#include "control/RunLock.h"
#include "platform/Database.h"
#include "store/Connection.h"
#include "store/DataUnit.h"
#include "store/ProjectStore.h"
#include "store/ProjectTables.h"
#include "store/RunState.h"
#include "support/TempDataDir.h"
#include "support/TestHttpServer.h"

namespace {

const bool kScaledTimers = [] { return setenv("FENNWICK_TIMER_SCALE", "0.02", 1) == 0; }();

using namespace std::chrono_literals;

bool WaitUntilTrue(const std::function<bool()>& condition,
                   std::chrono::milliseconds timeout = 20s) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

TestRoute File(std::size_t size, const char* type = "image/jpeg") {
    TestRoute route;
    route.contentType = type;
    route.body = std::string(size, 'x');
    return route;
}

std::string StatusOf(const std::string& title, const std::string& url) {
    Statement select(Connection(),
                     "SELECT Status FROM " + FileTableName(title) + " WHERE FileURL = ?");
    select.Bind(1, url);
    return select.Step() ? select.ColumnText(0) : "(none)";
}

class RunControlTest : public testing::Test {
  protected:
    void TearDown() override {
        if (g_bMonitorAlive != 0 || !CrawlIsOver())
            StopAll();
        g_nRunState = RUN_NONE;
    }

    SheetState NewSheet(const std::string& title) {
        SheetState sheet = BeginNewProject();
        sheet.title = title;
        sheet.starturl = m_server.Url("/");
        sheet.destinationpath = m_dir.file("dl");
        sheet.minTicked = false;
        sheet.otherTypes = true;
        sheet.typeTicked[0] = true;
        sheet.extension[0] = "zip";
        sheet.simuldownload = "4";
        return sheet;
    }

    void OnlyFilesPending(const std::string& title, const std::vector<std::string>& targets) {
        CreateTestProject(title, m_server.Url("/start.html"), m_dir.file("dl"));
        Connection().Exec("UPDATE " + LinkTableName(title) + " SET Status = 'O'");
        int id = 1;
        for (const std::string& target : targets) {
            Statement insert(Connection(), "INSERT INTO " + FileTableName(title) +
                                               "(FileURL, Status, ID) VALUES(?, 'D', ?)");
            insert.Bind(1, m_server.Url(target)).Bind(2, id++);
            insert.Run();
        }
        ASSERT_TRUE(OpenProject(title));
    }

    TempDataDir m_dir;
    TestHttpServer m_server;
    RecordingFrontEnd m_frontEnd;
};

TEST_F(RunControlTest, NewHarvestsASmallSiteToTheEnd) {
    m_server.Page("/", "<a href='/sub/p2.html'>next</a><img src='/a.jpg'>");
    m_server.Page("/sub/p2.html", "<img src='/sub/b.jpg'><a href='/f.zip'>zip</a>");
    m_server.Route("/a.jpg", File(20000));
    m_server.Route("/sub/b.jpg", File(17000));
    m_server.Route("/f.zip", File(3000, "application/zip"));

    ASSERT_EQ(CreateProject(NewSheet("site")), NewOutcome::Started);
    EXPECT_EQ(m_frontEnd.LastCaption(), "Project site is running");
    ASSERT_TRUE(m_frontEnd.WaitForDone());

    EXPECT_EQ(g_nRunState, RUN_DONE);
    EXPECT_EQ(m_frontEnd.LastCaption(), "Project site is done");
    EXPECT_EQ(m_frontEnd.AccomplishedCount(), 1);
    EXPECT_EQ(g_nDownloaded, 3);
    // The zip anchor is a link as well as a file.
    EXPECT_EQ(CountRows(Connection(), SelectByStatus(LinkTableName("site"), 'O')), 3);
    EXPECT_EQ(CountRows(Connection(), SelectByStatus(FileTableName("site"), 'O')), 4);
    EXPECT_EQ(std::filesystem::file_size(m_dir.file("dl/a.jpg")), 20000u);
    EXPECT_EQ(std::filesystem::file_size(m_dir.file("dl/sub/b.jpg")), 17000u);
    EXPECT_EQ(std::filesystem::file_size(m_dir.file("dl/f.zip")), 3000u);
}

TEST_F(RunControlTest, PendingFilesWithoutPendingLinksStartNoCrawler) {
    m_server.Route("/x.jpg", File(1000));
    m_server.Route("/y.jpg", File(2000));
    OnlyFilesPending("files", {"/x.jpg", "/y.jpg"});
    ASSERT_TRUE(RunProject());
    EXPECT_TRUE(CrawlIsOver());
    ASSERT_TRUE(m_frontEnd.WaitForDone());
    EXPECT_EQ(m_server.RequestCount("/start.html"), 0);
    EXPECT_EQ(StatusOf("files", m_server.Url("/x.jpg")), "O");
    EXPECT_EQ(StatusOf("files", m_server.Url("/y.jpg")), "O");
    EXPECT_EQ(g_nRunState, RUN_DONE);
}

TEST_F(RunControlTest, PauseKeepsTheFilePendingAndRunDownloadsItAgain) {
    TestRoute slow = File(40000);
    slow.chunkDelayMs = 100;
    m_server.Route("/slow.jpg", slow);
    OnlyFilesPending("pause", {"/slow.jpg"});
    ASSERT_TRUE(RunProject());
    ASSERT_TRUE(WaitUntilTrue([&] { return m_server.RequestCount("/slow.jpg") > 0; }));

    PauseProject();
    EXPECT_EQ(m_frontEnd.LastCaption(), "Project pause is paused");
    EXPECT_EQ(g_nRunState, RUN_WAITING);
    EXPECT_GE(m_frontEnd.ClearCount(), 1);
    EXPECT_EQ(m_frontEnd.WaitCursorDepth(), 0);
    EXPECT_EQ(g_bMonitorAlive, 0);
    EXPECT_EQ(StatusOf("pause", m_server.Url("/slow.jpg")), "D");

    m_server.Route("/slow.jpg", File(40000));
    ASSERT_TRUE(RunProject());
    ASSERT_TRUE(m_frontEnd.WaitForDone());
    EXPECT_EQ(StatusOf("pause", m_server.Url("/slow.jpg")), "O");
    EXPECT_EQ(std::filesystem::file_size(m_dir.file("dl/slow.jpg")), 40000u);
}

TEST_F(RunControlTest, DeleteOfARunningProjectStopsItAndDropsItsTables) {
    TestRoute hang;
    hang.hang = true;
    m_server.Route("/hang.jpg", hang);
    OnlyFilesPending("gone", {"/hang.jpg"});
    ASSERT_TRUE(RunProject());
    ASSERT_TRUE(WaitUntilTrue([&] { return m_server.RequestCount("/hang.jpg") > 0; }));

    DeleteCurrentProject();
    EXPECT_EQ(m_frontEnd.LastCaption(), "No project");
    EXPECT_EQ(g_nRunState, RUN_NONE);
    EXPECT_GE(m_frontEnd.ClearCount(), 1);
    EXPECT_EQ(g_bMonitorAlive, 0);
    EXPECT_EQ(MasterRowCount(), 3);
    EXPECT_FALSE(
        DataUnit([] { CountRows(Connection(), SelectAllOrdered(FileTableName("gone"))); }));
    EXPECT_EQ(CommandStatesFor(g_nRunState, MasterRowCount()),
              (CommandStates{false, false, false, false, false, true, false}));
}

TEST_F(RunControlTest, ARunLockHeldElsewhereStartsNothing) {
    OnlyFilesPending("locked", {"/x.jpg"});
    QLockFile other(QString::fromStdString(m_dir.database() + ".lock"));
    ASSERT_TRUE(other.tryLock(0));
    EXPECT_FALSE(RunProject());
    EXPECT_EQ(g_nRunState, RUN_WAITING);
    EXPECT_EQ(g_bMonitorAlive, 0);
    ASSERT_FALSE(m_frontEnd.Messages().empty());
    EXPECT_EQ(m_frontEnd.Messages().back().text, RunLockHeldMessage());
}

// The new project is current even when it cannot start: it waits for Run under its caption.
TEST_F(RunControlTest, NewUnderARunLockHeldElsewhereWaitsForRun) {
    QLockFile other(QString::fromStdString(m_dir.database() + ".lock"));
    ASSERT_TRUE(other.tryLock(0));
    EXPECT_EQ(CreateProject(NewSheet("later")), NewOutcome::NotStarted);
    EXPECT_EQ(g_CurrentProject.title, "later");
    EXPECT_EQ(g_nRunState, RUN_WAITING);
    EXPECT_EQ(m_frontEnd.LastCaption(), "Project later is waiting");
    EXPECT_EQ(g_bMonitorAlive, 0);
}

}  // namespace
