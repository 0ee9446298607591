// A project with a file table on a fresh database, a download directory, the loopback
// server and a recording receiver, for the scheduler's tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "DownloadProbe.h"
#include "download/DownloadScheduler.h"
#include "store/ProjectRecord.h"
#include "support/TempDataDir.h"
#include "support/TestHttpServer.h"

class SchedulerTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Settings of the current project as a run's scheduler takes them.
    SchedulerSettings Settings() const { return SchedulerSettings::Of(g_CurrentProject); }

    void AddFileRow(int id, const std::string& url, const std::string& status = "D");
    std::string FileStatus(int id) const;
    // The row's LocalPath, "<none>" when the row or the column is missing.
    std::string LocalPathOf(int id) const;
    std::string Dl(const std::string& name) const { return m_dl + "/" + name; }
    // Stops as StopAll does and releases the scheduler and the workers.
    void StopEverything();
    // Starts the scheduler and waits until the project is done and the scheduler released.
    bool RunToTheEnd();
    // Back to the state a new run starts from, after StopEverything or a finished run.
    void PrepareNextRun();

    TempDataDir m_data;
    std::string m_dl = m_data.file("dl");
    TestHttpServer m_server;
    RecordingReceiver m_receiver;
};
