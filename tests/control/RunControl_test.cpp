// Runs against the loopback server, in process: New to "Accomplished!", Pause and Run
// continuing, Run with only files pending, Delete of a running project.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLockFile>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "RecordingFrontEnd.h"
#include "control/FinishSummary.h"
#include "control/ProjectCommands.h"
#include "control/Report.h"
#include "control/RunControl.h"
#include "control/RunLock.h"
#include "control/Workspace.h"
#include "platform/Database.h"
#include "store/DataUnit.h"
#include "store/ProjectStore.h"
#include "store/ProjectTables.h"
#include "store/ReasonTable.h"
#include "store/StoreFailure.h"
#include "support/TempDataDir.h"
#include "support/TestHttpServer.h"
#include "support/TestStore.h"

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
    Statement select(TestDb(), "SELECT Status FROM " + FileTableName(title) + " WHERE FileURL = ?");
    select.Bind(1, url);
    return select.Step() ? select.ColumnText(0) : "(none)";
}

class RunControlTest : public testing::Test {
  protected:
    void TearDown() override {
        if (RunThreadsAlive(m_workspace) || ControlBusy(m_workspace)) {
            StopAll(m_workspace);
            EXPECT_TRUE(WaitForStopToEnd(m_workspace));
        }
    }

    SheetState NewSheet(const std::string& title) {
        SheetState sheet = BeginNewProject(m_workspace);
        sheet.title = title;
        sheet.startUrl = m_server.Url("/");
        sheet.downloadDirectory = m_dir.file("dl");
        sheet.minTicked = false;
        sheet.otherTypes = true;
        sheet.typeTicked[0] = true;
        sheet.extension[0] = "zip";
        sheet.maxDownloads = "4";
        return sheet;
    }

    void OnlyFilesPending(const std::string& title, const std::vector<std::string>& targets) {
        m_dir.CreateTestProject(title, m_server.Url("/start.html"), m_dir.file("dl"));
        TestDb().Exec("UPDATE " + LinkTableName(title) + " SET Status = 'O'");
        int id = 1;
        for (const std::string& target : targets) {
            Statement insert(TestDb(), "INSERT INTO " + FileTableName(title) +
                                           "(FileURL, Status, ID) VALUES(?, 'D', ?)");
            insert.Bind(1, m_server.Url(target)).Bind(2, id++);
            insert.Run();
        }
        ASSERT_TRUE(OpenProject(m_workspace, title));
    }

    // Delivers the control thread's events until run control has shown a message.
    ShownMessage WaitForMessage() {
        EXPECT_TRUE(WaitUntilTrue([&] { return !m_frontEnd.Messages().empty(); }));
        const std::vector<ShownMessage> messages = m_frontEnd.Messages();
        return messages.empty() ? ShownMessage{} : messages.back();
    }

    // A run that the store stopped: paused like Pause, every thread ended, the lock given back.
    void ExpectStoppedAsAPause(const std::string& title) {
        EXPECT_TRUE(StoppedByStoreFailure(m_workspace));
        EXPECT_EQ(m_workspace.status().state, RUN_WAITING);
        EXPECT_EQ(m_frontEnd.LastCaption(), "Project " + title + " is paused");
        EXPECT_FALSE(RunThreadsAlive(m_workspace));
        EXPECT_FALSE(m_workspace.runLock.Held());
        EXPECT_EQ(m_frontEnd.AccomplishedCount(), 0);
        EXPECT_EQ(m_frontEnd.WaitCursorDepth(), 0);
    }

    int LinkRows(const std::string& title, char status) {
        return static_cast<int>(CountRows(TestDb(), SelectByStatus(LinkTableName(title), status)));
    }

    TempDataDir m_dir;
    TestHttpServer m_server;
    Workspace& m_workspace = m_dir.workspace();
    RecordingFrontEnd m_frontEnd{m_workspace};
};

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST_F(RunControlTest, NewHarvestsASmallSiteToTheEnd) {
    m_server.Page("/", "<a href='/sub/p2.html'>next</a><img src='/a.jpg'>");
    m_server.Page("/sub/p2.html", "<img src='/sub/b.jpg'><a href='/f.zip'>zip</a>");
    m_server.Route("/a.jpg", File(20000));
    m_server.Route("/sub/b.jpg", File(17000));
    m_server.Route("/f.zip", File(3000, "application/zip"));

    ASSERT_EQ(CreateProject(m_workspace, NewSheet("site")), NewOutcome::Started);
    EXPECT_EQ(m_frontEnd.LastCaption(), "Project site is running");
    ASSERT_TRUE(m_frontEnd.WaitForDone());

    EXPECT_EQ(m_workspace.status().state, RUN_DONE);
    EXPECT_EQ(m_frontEnd.LastCaption(), "Project site is done");
    EXPECT_EQ(m_frontEnd.AccomplishedCount(), 1);
    EXPECT_EQ(m_workspace.status().downloaded, 3);
    // The zip anchor is a link as well as a file.
    EXPECT_EQ(CountRows(TestDb(), SelectByStatus(LinkTableName("site"), 'O')), 3);
    EXPECT_EQ(CountRows(TestDb(), SelectByStatus(FileTableName("site"), 'O')), 4);
    EXPECT_EQ(std::filesystem::file_size(m_dir.file("dl/a.jpg")), 20000u);
    EXPECT_EQ(std::filesystem::file_size(m_dir.file("dl/sub/b.jpg")), 17000u);
    EXPECT_EQ(std::filesystem::file_size(m_dir.file("dl/f.zip")), 3000u);
}

// Compact and Delete, chosen as soon as a run is done (before the front-end has handed the
// finish back), join the finished run's threads first and leave its lock free; the finish's
// own release then finds nothing to wait for.
TEST_F(RunControlTest, CompactAndDeleteRightAfterTheFinishEndTheRunFirst) {
    for (const bool compact : {true, false}) {
        SCOPED_TRACE(compact ? "compact" : "delete");
        const std::string title = compact ? "compacted" : "deleted";
        m_server.Page("/", "<img src='/a.jpg'>");
        m_server.Route("/a.jpg", File(20000));
        ASSERT_EQ(CreateProject(m_workspace, NewSheet(title)), NewOutcome::Started);
        ASSERT_TRUE(DeliverEventsUntil(
            [&] { return m_frontEnd.LastCaption() == "Project " + title + " is done"; }));
        if (compact) {
            EXPECT_TRUE(CompactData(m_workspace));
            // It says that it ran, and how much it freed.
            ASSERT_FALSE(m_frontEnd.Messages().empty());
            EXPECT_TRUE(m_frontEnd.Messages().back().text.starts_with("Compact Data is done: "))
                << m_frontEnd.Messages().back().text;
        } else
            EXPECT_EQ(DeleteCurrentProject(m_workspace), ChangeOutcome::Done);
        EXPECT_FALSE(RunThreadsAlive(m_workspace));
        EXPECT_FALSE(m_workspace.runLock.Held());
        ProjectFinished(m_workspace);
        EXPECT_FALSE(m_workspace.runLock.Held());
        EXPECT_EQ(TitleExists(TestDb(), title), compact);
    }
}

TEST_F(RunControlTest, PendingFilesWithoutPendingLinksStartNoCrawler) {
    m_server.Route("/x.jpg", File(1000));
    m_server.Route("/y.jpg", File(2000));
    OnlyFilesPending("files", {"/x.jpg", "/y.jpg"});
    ASSERT_TRUE(RunProject(m_workspace));
    EXPECT_FALSE(CrawlersRunning(m_workspace));
    ASSERT_TRUE(m_frontEnd.WaitForDone());
    EXPECT_EQ(m_server.RequestCount("/start.html"), 0);
    EXPECT_EQ(StatusOf("files", m_server.Url("/x.jpg")), "O");
    EXPECT_EQ(StatusOf("files", m_server.Url("/y.jpg")), "O");
    EXPECT_EQ(m_workspace.status().state, RUN_DONE);
}

// A project from before the reasons table reports without it, and gets it at its next run.
TEST_F(RunControlTest, AProjectWithoutAReasonsTableGetsOneAtItsNextRun) {
    m_server.Route("/x.jpg", File(1000));
    OnlyFilesPending("older", {"/x.jpg", "/gone.jpg"});
    DropReasonTable(TestDb(), "older");
    const std::string report = m_dir.file("older.txt");
    ASSERT_TRUE(WriteReport(*m_dir.store(), m_workspace.currentProject, report));
    ASSERT_TRUE(ReadFinishSummary(*m_dir.store(), "older"));

    ASSERT_TRUE(RunProject(m_workspace));
    ASSERT_TRUE(m_frontEnd.WaitForDone());
    EXPECT_TRUE(HasReasonTable(TestDb(), "older"));
    EXPECT_EQ(FailedFiles(TestDb(), "older"),
              (std::vector<ReasonLine>{{m_server.Url("/gone.jpg"), "404"}}));
    EXPECT_EQ(m_frontEnd.LastCaption(), "Project older is done");
}

TEST_F(RunControlTest, PauseKeepsTheFilePendingAndRunDownloadsItAgain) {
    TestRoute slow = File(40000);
    slow.chunkDelayMs = 100;
    m_server.Route("/slow.jpg", slow);
    OnlyFilesPending("pause", {"/slow.jpg"});
    ASSERT_TRUE(RunProject(m_workspace));
    ASSERT_TRUE(WaitUntilTrue([&] { return m_server.RequestCount("/slow.jpg") > 0; }));

    PauseProject(m_workspace);
    EXPECT_TRUE(ControlBusy(m_workspace));  // the pause is over once the threads have ended
    ASSERT_TRUE(WaitForStopToEnd(m_workspace));
    EXPECT_EQ(m_frontEnd.LastCaption(), "Project pause is paused");
    EXPECT_EQ(m_workspace.status().state, RUN_WAITING);
    EXPECT_GE(m_frontEnd.ClearCount(), 1);
    EXPECT_EQ(m_frontEnd.WaitCursorDepth(), 0);
    EXPECT_FALSE(RunThreadsAlive(m_workspace));
    EXPECT_EQ(StatusOf("pause", m_server.Url("/slow.jpg")), "D");

    m_server.Route("/slow.jpg", File(40000));
    ASSERT_TRUE(RunProject(m_workspace));
    ASSERT_TRUE(m_frontEnd.WaitForDone());
    EXPECT_EQ(StatusOf("pause", m_server.Url("/slow.jpg")), "O");
    EXPECT_EQ(std::filesystem::file_size(m_dir.file("dl/slow.jpg")), 40000u);
}

TEST_F(RunControlTest, DeleteOfARunningProjectStopsItAndDropsItsTables) {
    TestRoute hang;
    hang.hang = true;
    m_server.Route("/hang.jpg", hang);
    OnlyFilesPending("gone", {"/hang.jpg"});
    ASSERT_TRUE(RunProject(m_workspace));
    ASSERT_TRUE(WaitUntilTrue([&] { return m_server.RequestCount("/hang.jpg") > 0; }));

    EXPECT_EQ(DeleteCurrentProject(m_workspace), ChangeOutcome::Pending);
    ASSERT_TRUE(WaitForStopToEnd(m_workspace));
    EXPECT_EQ(m_frontEnd.LastCaption(), "No project");
    EXPECT_EQ(m_workspace.status().state, RUN_NONE);
    EXPECT_GE(m_frontEnd.ClearCount(), 1);
    EXPECT_FALSE(RunThreadsAlive(m_workspace));
    EXPECT_EQ(MasterRowCount(TestDb()), 3);
    EXPECT_FALSE(DataUnit([] { CountRows(TestDb(), SelectAllOrdered(FileTableName("gone"))); }));
    EXPECT_EQ(CommandStatesFor(m_workspace.status().state, MasterRowCount(TestDb())),
              (CommandStates{false, false, false, false, false, true, false}));
}

// A stop is a state of its own: commands wait while it lasts, and what the callers asked to
// follow it runs once, in their order, after the threads ended and the lock went back.
TEST_F(RunControlTest, AStopEndsWhenTheThreadsHaveEndedThenItsContinuationsRun) {
    TestRoute hang;
    hang.hang = true;
    m_server.Route("/hang.jpg", hang);
    OnlyFilesPending("stopping", {"/hang.jpg"});
    ASSERT_TRUE(RunProject(m_workspace));
    ASSERT_TRUE(WaitUntilTrue([&] { return m_server.RequestCount("/hang.jpg") > 0; }));

    std::vector<std::string> after;
    const auto note = [&](const char* who) {
        after.push_back(
            std::string(who) +
            (RunThreadsAlive(m_workspace) || m_workspace.runLock.Held() ? " early" : ""));
    };
    StopAll(m_workspace, [&] { note("first"); });
    StopAll(m_workspace, [&] { note("second"); });  // joins the stop under way
    EXPECT_TRUE(ControlBusy(m_workspace));
    EXPECT_TRUE(m_workspace.status().stopping);
    EXPECT_FALSE(RunProject(m_workspace));  // no start beside the threads being stopped
    EXPECT_TRUE(after.empty());
    EXPECT_EQ(m_frontEnd.WaitCursorDepth(), 1);

    ASSERT_TRUE(WaitForStopToEnd(m_workspace));
    EXPECT_EQ(after, (std::vector<std::string>{"first", "second"}));
    EXPECT_FALSE(m_workspace.status().stopping);
    EXPECT_EQ(m_frontEnd.WaitCursorDepth(), 0);
    EXPECT_EQ(StatusOf("stopping", m_server.Url("/hang.jpg")), "D");

    // With nothing running, a stop is over at once.
    StopAll(m_workspace, [&] { note("idle"); });
    EXPECT_FALSE(ControlBusy(m_workspace));
    EXPECT_EQ(after.back(), "idle");
}

TEST_F(RunControlTest, ARunLockHeldElsewhereStartsNothing) {
    OnlyFilesPending("locked", {"/x.jpg"});
    QLockFile other(QString::fromStdString(m_dir.database() + ".lock"));
    ASSERT_TRUE(other.tryLock(0));
    EXPECT_FALSE(RunProject(m_workspace));
    EXPECT_EQ(m_workspace.status().state, RUN_WAITING);
    EXPECT_FALSE(RunThreadsAlive(m_workspace));
    ASSERT_FALSE(m_frontEnd.Messages().empty());
    EXPECT_EQ(m_frontEnd.Messages().back().text, RunLockHeldMessage());
}

// The new project is current even when it cannot start: it waits for Run under its caption.
TEST_F(RunControlTest, NewUnderARunLockHeldElsewhereWaitsForRun) {
    QLockFile other(QString::fromStdString(m_dir.database() + ".lock"));
    ASSERT_TRUE(other.tryLock(0));
    EXPECT_EQ(CreateProject(m_workspace, NewSheet("later")), NewOutcome::NotStarted);
    EXPECT_EQ(m_workspace.currentProject.title, "later");
    EXPECT_EQ(m_workspace.status().state, RUN_WAITING);
    EXPECT_EQ(m_frontEnd.LastCaption(), "Project later is waiting");
    EXPECT_FALSE(RunThreadsAlive(m_workspace));
}

// An outcome that cannot be written stops the run at once, as a pause: the outcomes written
// before stay, the file whose outcome failed stays "D", and the next run finishes the project.
TEST_F(RunControlTest, AnOutcomeThatCannotBeWrittenPausesTheRunWithTheReason) {
    m_server.Route("/a.jpg", File(1000));
    TestRoute slow = File(30000);
    slow.chunkDelayMs = 20;
    m_server.Route("/b.jpg", slow);
    OnlyFilesPending("full", {"/a.jpg", "/b.jpg"});
    ASSERT_TRUE(RunProject(m_workspace));
    ASSERT_TRUE(WaitUntilTrue([&] { return StatusOf("full", m_server.Url("/a.jpg")) == "O"; }));
    // Every thread has a connection of its own: the file table refuses writes for all of them
    // (as a read-only database does) through a trigger.
    TestDb().Exec("CREATE TRIGGER readonly BEFORE UPDATE ON " + FileTableName("full") +
                  " BEGIN SELECT RAISE(ABORT, 'attempt to write a readonly database'); END");

    const ShownMessage shown = WaitForMessage();
    EXPECT_TRUE(Contains(shown.text, m_dir.database())) << shown.text;
    EXPECT_TRUE(Contains(shown.text, "cannot be written (attempt to write a readonly database)"))
        << shown.text;
    EXPECT_EQ(shown.icon, MessageIcon::Stop);
    ExpectStoppedAsAPause("full");
    TestDb().Exec("DROP TRIGGER readonly");
    EXPECT_EQ(StatusOf("full", m_server.Url("/a.jpg")), "O");
    EXPECT_EQ(StatusOf("full", m_server.Url("/b.jpg")), "D");
    ASSERT_TRUE(LastRunStoreFailure(m_workspace).has_value());
    EXPECT_EQ(LastRunStoreFailure(m_workspace)->access, StoreAccess::Write);

    ASSERT_TRUE(RunProject(m_workspace));
    EXPECT_FALSE(StoppedByStoreFailure(m_workspace));
    ASSERT_TRUE(m_frontEnd.WaitForDone());
    EXPECT_EQ(StatusOf("full", m_server.Url("/b.jpg")), "O");
    EXPECT_EQ(std::filesystem::file_size(m_dir.file("dl/b.jpg")), 30000u);
    EXPECT_EQ(m_frontEnd.Messages().size(), 1u);
}

// A database that cannot grow (as on a full disk; for every thread's connection a trigger
// refuses the link table's rows beyond the 20th): the crawl stops at the first row that
// cannot be inserted. The rows inserted stay, the page being walked stays queued, and the
// next run walks it again and records the rest, each URL once.
TEST_F(RunControlTest, AFullDatabaseStopsTheCrawlAndTheNextRunRecordsTheRest) {
    constexpr int kLinks = 300;
    std::string page;
    for (int i = 0; i < kLinks; ++i)
        page += "<a href='/page" + std::to_string(i) + ".html'>" + std::to_string(i) + "</a>";
    m_server.Page("/", page);
    m_dir.CreateTestProject("crowd", m_server.Url("/"), m_dir.file("dl"));
    // The links found on the start page are at the depth limit: recorded, never loaded.
    TestDb().Exec("UPDATE quorvane SET depth = 1 WHERE title = 'crowd'");
    ASSERT_TRUE(OpenProject(m_workspace, "crowd"));
    TestDb().Exec("CREATE TRIGGER full BEFORE INSERT ON " + LinkTableName("crowd") +
                  " WHEN (SELECT count(*) FROM " + LinkTableName("crowd") +
                  ") >= 20 BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
    ASSERT_TRUE(RunProject(m_workspace));

    const ShownMessage shown = WaitForMessage();
    EXPECT_TRUE(
        Contains(shown.text, m_dir.database() + " cannot be written (database or disk is full)"))
        << shown.text;
    ExpectStoppedAsAPause("crowd");
    // The start page's rows and its "O" are one transaction: nothing of it is written.
    EXPECT_EQ(LinkRows("crowd", 'D'), 1);
    EXPECT_EQ(LinkRows("crowd", 'O'), 0);
    EXPECT_EQ(StatusOf("crowd", "first"), "O");
    {
        // An open statement keeps this thread's view of the database where it is: it ends
        // before the next run writes.
        Statement start(TestDb(), "SELECT Status FROM " + LinkTableName("crowd") + " WHERE ID = 1");
        ASSERT_TRUE(start.Step());
        EXPECT_EQ(start.ColumnText(0), "D");
    }

    TestDb().Exec("DROP TRIGGER full");
    ASSERT_TRUE(RunProject(m_workspace));
    ASSERT_TRUE(m_frontEnd.WaitForDone());
    EXPECT_EQ(LinkRows("crowd", 'O'), kLinks + 1);
    EXPECT_EQ(LinkRows("crowd", 'D'), 0);
    EXPECT_EQ(m_server.RequestCount("/"), 2);
    EXPECT_EQ(m_server.RequestCount("/page1.html"), 0);
}

// A damaged file table fails every scheduler tick: the run stops with a message within
// moments instead of running on silently.
TEST_F(RunControlTest, ADamagedFileTableStopsTheRunInsteadOfHanging) {
    TestRoute hang;
    hang.hang = true;
    m_server.Route("/x.jpg", hang);
    OnlyFilesPending("broken", {"/x.jpg"});
    ASSERT_TRUE(RunProject(m_workspace));
    ASSERT_TRUE(WaitUntilTrue([&] { return m_server.RequestCount("/x.jpg") > 0; }));
    TestDb().Exec("ALTER TABLE " + FileTableName("broken") + " RENAME TO elsewhere");

    const ShownMessage shown = WaitForMessage();
    EXPECT_TRUE(Contains(shown.text, m_dir.database() + " cannot be read (no such table"))
        << shown.text;
    ExpectStoppedAsAPause("broken");
    ASSERT_TRUE(LastRunStoreFailure(m_workspace).has_value());
    EXPECT_EQ(LastRunStoreFailure(m_workspace)->access, StoreAccess::Read);
    EXPECT_GE(LastRunStoreFailure(m_workspace)->count, 1);
}

// Tables that cannot be read when the run starts give it no positions to start from: it
// does not start (a start from none would end at once as "done"), says why, and leaves
// the lock free.
TEST_F(RunControlTest, ATableThatCannotBeReadAtTheStartKeepsTheRunFromStarting) {
    for (const auto& table : {LinkTableName("nolinks"), FileTableName("nofiles")}) {
        const std::string title = table == LinkTableName("nolinks") ? "nolinks" : "nofiles";
        OnlyFilesPending(title, {"/x.jpg"});
        TestDb().Exec("DROP TABLE " + table);
        EXPECT_FALSE(RunProject(m_workspace));

        ASSERT_FALSE(m_frontEnd.Messages().empty()) << title;
        const std::string text = m_frontEnd.Messages().back().text;
        EXPECT_TRUE(Contains(text, m_dir.database() + " cannot be read (no such table")) << text;
        EXPECT_EQ(m_workspace.status().state, RUN_WAITING);
        EXPECT_FALSE(RunThreadsAlive(m_workspace));
        EXPECT_FALSE(m_workspace.runLock.Held());
        EXPECT_EQ(m_frontEnd.AccomplishedCount(), 0);
        EXPECT_EQ(m_server.RequestCount("/x.jpg"), 0);
    }
}

// A link table that can no longer be read while a crawler is still on a page: the crawlers
// that look for the next link keep failing, and that stops the run long before the page's
// attempts run out.
TEST_F(RunControlTest, ALinkTableThatCannotBeReadStopsTheCrawlers) {
    TestRoute hang;
    hang.hang = true;
    m_server.Route("/hang.html", hang);
    m_dir.CreateTestProject("lost", m_server.Url("/"), m_dir.file("dl"));
    TestDb().Exec("UPDATE " + LinkTableName("lost") + " SET Status = 'O'");
    Statement insert(
        TestDb(), "INSERT INTO " + LinkTableName("lost") + " VALUES(?, '', 'D', 0, 2, 250, 1, 2)");
    insert.Bind(1, m_server.Url("/hang.html"));
    insert.Run();
    ASSERT_TRUE(OpenProject(m_workspace, "lost"));
    ASSERT_TRUE(RunProject(m_workspace));
    ASSERT_TRUE(WaitUntilTrue([&] { return m_server.RequestCount("/hang.html") > 0; }));
    TestDb().Exec("ALTER TABLE " + LinkTableName("lost") + " RENAME TO elsewhere");

    const ShownMessage shown = WaitForMessage();
    EXPECT_TRUE(Contains(shown.text, " cannot be read (no such table")) << shown.text;
    ExpectStoppedAsAPause("lost");
}

}  // namespace

namespace {

// The desktop is told, as a warning, that the cookies file is gone; the run still starts.
TEST_F(RunControlTest, ACookiesFileThatCannotBeReadIsAWarningAndTheRunStarts) {
    m_server.Page("/", "<img src='/a.jpg'>");
    m_server.Route("/a.jpg", File(2000));
    const std::string cookies = m_dir.file("cookies.txt");
    std::ofstream(cookies) << "# Netscape HTTP Cookie File\n";
    SheetState sheet = NewSheet("jar");
    sheet.cookiesFile = cookies;
    ASSERT_EQ(CreateProject(m_workspace, sheet), NewOutcome::Started);
    ASSERT_TRUE(m_frontEnd.WaitForDone());
    EXPECT_TRUE(m_frontEnd.Messages().empty());

    std::filesystem::remove(cookies);
    EXPECT_TRUE(RunProject(m_workspace));
    const ShownMessage expected{
        "The cookies file " + cookies + " cannot be read: the run starts without its cookies.",
        "1st Fennwick", MessageIcon::Warning};
    EXPECT_EQ(WaitForMessage(), expected);
}

}  // namespace
