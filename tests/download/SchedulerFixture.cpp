/*
 * Drives a download scheduler through complete or interrupted runs for the tests derived from it.
 * The run context is begun from the current project on first use, so project settings and file
 * rows go in before the scheduler starts. Results are read back from the file table, and a further
 * run needs a fresh context.
 */
#include "SchedulerFixture.h"

#include <filesystem>

#include "platform/Database.h"
#include "store/DataUnit.h"
#include "store/ProjectRecord.h"
#include "store/ProjectTables.h"
#include "support/TestStore.h"

void SchedulerTest::SetUp() {
    m_run.SetEvents(&m_receiver);
    m_run.status.state.store(RUN_RUNNING);
    std::filesystem::create_directories(m_dl);
    m_data.CreateTestProject("pics", m_server.Url("/start.html"), m_dl);
    Project().maxDownloads = 2;
    Project().mirrorDirectories = 1;
    Project().existingFiles = OVERWRITE;
}

void SchedulerTest::TearDown() {
    StopEverything();
}

// The old scheduler is destroyed first; assigning the new one directly would construct it while
// the old one still existed.
bool SchedulerTest::StartScheduler() {
    m_scheduler.reset();
    m_scheduler = std::make_unique<DownloadScheduler>(Run());
    return m_scheduler->Start();
}

void SchedulerTest::StopEverything() {
    // Without this check, Run() would begin a run merely to stop it.
    if (!m_run.begun())
        return;
    Run().stop.Request();
    if (m_scheduler) {
        m_scheduler->RequestStop();
        EXPECT_TRUE(WaitFor([&] { return !m_scheduler->IsAlive(); }));
    }
    // Handles are closed once the scheduler's thread is over, then the slots have to drain before
    // the scheduler is released.
    m_run.slots.CloseRunningHandles();
    EXPECT_TRUE(WaitFor([&] { return !m_run.slots.AnyRunning(); }));
    m_scheduler.reset();
}

void SchedulerTest::AddFileRow(int id, const std::string& url, const std::string& status) {
    Statement insert(TestDb(), "INSERT INTO " + FileTableName(Project().title) +
                                   "(FileURL, Status, ID) VALUES(?, ?, ?)");
    insert.Bind(1, url).Bind(2, status).Bind(3, id);
    insert.Run();
}

std::string SchedulerTest::FileStatus(int id) const {
    Statement select(TestDb(),
                     "SELECT Status FROM " + FileTableName(Project().title) + " WHERE ID = ?");
    select.Bind(1, id);
    return select.Step() ? select.ColumnText(0) : std::string("<none>");
}

std::string SchedulerTest::LocalPathOf(int id) const {
    std::string path = "<none>";
    DataUnit([&] {
        Statement select(
            TestDb(), "SELECT LocalPath FROM " + FileTableName(Project().title) + " WHERE ID = ?");
        select.Bind(1, id);
        if (select.Step())
            path = select.ColumnText(0);
    });
    return path;
}

// The scheduler was built on the old run's context, so it goes before a new run begins.
void SchedulerTest::PrepareNextRun() {
    m_scheduler.reset();
    m_run.Begin(Project());
    m_run.status.state.store(RUN_RUNNING);
}

bool SchedulerTest::RunToTheEnd() {
    if (!StartScheduler())
        return false;
    // RUN_DONE alone is not the end: the thread may still be finishing, and workers are joined
    // after it.
    if (!WaitFor([&] { return m_run.status.state.load() == RUN_DONE; }) ||
        !WaitFor([&] { return !m_scheduler->IsAlive(); }))
        return false;
    m_scheduler->wait();
    m_scheduler->JoinWorkers();
    return true;
}
