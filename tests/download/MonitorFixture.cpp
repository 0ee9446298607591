/*
 * Drives the download monitor through complete or interrupted runs against a local server and a
 * project's file table. Run state lives in globals shared with the monitor and its workers, so
 * each test starts by resetting them and ends by stopping everything. A test adds rows, runs to
 * the end or stops midway, then reads status and path back from the table; another run needs the
 * globals prepared again first.
 */
#include "MonitorFixture.h"

#include <filesystem>

#include "download/Monitor.h"
#include "download/SlotTable.h"
#include "download/WorkerPool.h"
#include "platform/Database.h"
#include "store/Connection.h"
#include "store/DataUnit.h"
#include "store/ProjectRecord.h"
#include "store/ProjectTables.h"
#include "store/RunState.h"

void MonitorTest::SetUp() {
    ResetDownloadState();
    std::filesystem::create_directories(m_dl);
    CreateTestProject("pics", m_server.Url("/start.html"), m_dl);
    g_CurrentProject.simuldownload = 2;
    g_CurrentProject.ifsourcepath = 1;
    g_CurrentProject.ifoverwrite = OVERWRITE;
}

void MonitorTest::TearDown() {
    StopEverything();
}

// The monitor has to be gone before the slot handles are closed and the workers joined. The waits
// use EXPECT, so a timeout is reported and the remaining cleanup still runs.
void MonitorTest::StopEverything() {
    g_bStop.store(1);
    QuitMonitor();
    EXPECT_TRUE(WaitFor([] { return g_bMonitorAlive.load() == 0; }));
    CloseRunningSlotHandles();
    EXPECT_TRUE(WaitFor([] { return !AnySlotRunning(); }));
    ReleaseMonitor();
    DownloadWorkers().JoinAll();
}

// A table name cannot be a bound parameter, so it is joined into the text while the values are
// bound.
void MonitorTest::AddFileRow(int id, const std::string& url, const std::string& status) {
    Statement insert(Connection(), "INSERT INTO " + FileTableName(g_CurrentProject.title) +
                                       "(FileURL, Status, ID) VALUES(?, ?, ?)");
    insert.Bind(1, url).Bind(2, status).Bind(3, id);
    insert.Run();
}

std::string MonitorTest::FileStatus(int id) const {
    Statement select(Connection(), "SELECT Status FROM " + FileTableName(g_CurrentProject.title) +
                                       " WHERE ID = ?");
    select.Bind(1, id);
    return select.Step() ? select.ColumnText(0) : std::string("<none>");
}

std::string MonitorTest::LocalPathOf(int id) const {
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

// Without the new state, a RUN_DONE left by the last run would satisfy the wait in RunToTheEnd at
// once.
void MonitorTest::PrepareNextRun() {
    g_bStop.store(0);
    g_nFileScanPos.store(0);
    g_nRunState.store(RUN_RUNNING);
    ResetSlotResults();
}

bool MonitorTest::RunToTheEnd() {
    if (!StartMonitor())
        return false;
    if (!WaitFor([] { return g_nRunState.load() == RUN_DONE; }) ||
        !WaitFor([] { return g_bMonitorAlive.load() == 0; }))
        return false;
    ReleaseMonitor();
    return true;
}
