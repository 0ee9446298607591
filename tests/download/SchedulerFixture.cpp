#include "SchedulerFixture.h"

#include <filesystem>

#include "download/SchedulerControl.h"
#include "download/SlotTable.h"
#include "download/WorkerPool.h"
#include "platform/Database.h"
#include "store/Connection.h"
#include "store/DataUnit.h"
#include "store/ProjectRecord.h"
#include "store/ProjectTables.h"
#include "store/RunState.h"

void SchedulerTest::SetUp() {
    ResetDownloadState();
    std::filesystem::create_directories(m_dl);
    CreateTestProject("pics", m_server.Url("/start.html"), m_dl);
    g_CurrentProject.maxDownloads = 2;
    g_CurrentProject.mirrorDirectories = 1;
    g_CurrentProject.existingFiles = OVERWRITE;
}

void SchedulerTest::TearDown() {
    StopEverything();
}

void SchedulerTest::StopEverything() {
    g_stop.store(1);
    QuitScheduler();
    EXPECT_TRUE(WaitFor([] { return g_schedulerAlive.load() == 0; }));
    CloseRunningSlotHandles();
    EXPECT_TRUE(WaitFor([] { return !AnySlotRunning(); }));
    ReleaseScheduler();
    DownloadWorkers().JoinAll();
}

void SchedulerTest::AddFileRow(int id, const std::string& url, const std::string& status) {
    Statement insert(Connection(), "INSERT INTO " + FileTableName(g_CurrentProject.title) +
                                       "(FileURL, Status, ID) VALUES(?, ?, ?)");
    insert.Bind(1, url).Bind(2, status).Bind(3, id);
    insert.Run();
}

std::string SchedulerTest::FileStatus(int id) const {
    Statement select(Connection(), "SELECT Status FROM " + FileTableName(g_CurrentProject.title) +
                                       " WHERE ID = ?");
    select.Bind(1, id);
    return select.Step() ? select.ColumnText(0) : std::string("<none>");
}

std::string SchedulerTest::LocalPathOf(int id) const {
    std::string path = "<none>";
    DataUnit([&] {
        Statement select(Connection(), "SELECT LocalPath FROM " +
                                           FileTableName(g_CurrentProject.title) + " WHERE ID = ?");
        select.Bind(1, id);
        if (select.Step())
            path = select.ColumnText(0);
    });
    return path;
}

void SchedulerTest::PrepareNextRun() {
    g_stop.store(0);
    g_fileScanPos.store(0);
    g_runState.store(RUN_RUNNING);
    ResetSlotResults();
}

bool SchedulerTest::RunToTheEnd() {
    if (!StartScheduler())
        return false;
    if (!WaitFor([] { return g_runState.load() == RUN_DONE; }) ||
        !WaitFor([] { return g_schedulerAlive.load() == 0; }))
        return false;
    ReleaseScheduler();
    return true;
}
