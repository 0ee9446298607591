// A project with a file table on a fresh database, a download directory, the loopback
// server and a recording receiver, for the scheduler's tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DownloadProbe.h"
#include "download/DownloadScheduler.h"
#include "store/ProjectRecord.h"
#include "support/TempDataDir.h"
#include "support/TestHttpServer.h"
#include "support/TestRun.h"

class SchedulerTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The context of the test's run, begun from the current project on first use (so a test
    // may change the project before).
    RunContext& Run() { return m_run.context(); }
    // The workspace's current project, the one the runs start from.
    ProjectRecord& Project() { return m_data.workspace().currentProject; }
    const ProjectRecord& Project() const { return m_data.workspace().currentProject; }
    // Starts a scheduler on the run (the one of an earlier start goes first).
    bool StartScheduler();

    void AddFileRow(int id, const std::string& url, const std::string& status = "D");
    std::string FileStatus(int id) const;
    // The row's LocalPath, "<none>" when the row or the column is missing.
    std::string LocalPathOf(int id) const;
    std::string Dl(const std::string& name) const { return m_dl + "/" + name; }
    // Stops as run control does and releases the scheduler and the workers.
    void StopEverything();
    // Starts the scheduler and waits until the project is done, its thread over and every
    // worker joined.
    bool RunToTheEnd();
    // A new run of the current project, after StopEverything or a finished run.
    void PrepareNextRun();

    TempDataDir m_data;
    std::string m_dl = m_data.file("dl");
    TestHttpServer m_server;
    TestRun m_run{m_data.workspace().currentProject, m_data.store()};
    RecordingReceiver m_receiver{m_run.slots};
    std::unique_ptr<DownloadScheduler> m_scheduler;
};
