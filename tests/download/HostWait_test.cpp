// A download whose host has no free place waits for one before it connects: its slot says
// "waiting for host" while the wait lasts, the download goes on once a place is free, and a
// stop ends the wait without a request.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>

#include "DownloadProbe.h"
#include "download/DownloadWorker.h"
#include "run/SlotTable.h"
#include "store/ProjectRecord.h"
#include "support/TestHttpServer.h"
#include "support/TestRun.h"

namespace {

const bool kScaledTimers = [] { return setenv("FENNWICK_TIMER_SCALE", "0.01", 1) == 0; }();

ProjectRecord OneConnectionPerHost() {
    ProjectRecord project;
    project.hostConnections = 1;
    return project;
}

class HostWaitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_run.SetEvents(&m_receiver);
        m_server.Route("/f.bin", [] {
            TestRoute file;
            file.contentType = "application/octet-stream";
            file.body = PatternBytes(900);
            return file;
        }());
        m_run.slots.result[0].store(SLOT_RUNNING);
    }

    // Runs the worker on its own thread while the test holds the host's only place.
    std::jthread StartWorker() {
        return std::jthread([this] {
            DownloadWorker worker(m_run.context(), m_server.Url("/f.bin"), m_local, 0, "bin",
                                  OVERWRITE);
            worker.Run();
        });
    }
    std::string Status() const { return m_run.slots.texts[0].Snapshot().status; }

    const ProjectRecord m_project = OneConnectionPerHost();
    ScratchDir m_scratch;
    std::string m_local = m_scratch.file("file.bin");
    TestHttpServer m_server;
    TestRun m_run{m_project, nullptr};
    RecordingReceiver m_receiver{m_run.slots};
};

TEST_F(HostWaitTest, TheSlotSaysItWaitsForTheHostUntilAPlaceIsFree) {
    HostLimiter::Place held = m_run.context().hosts.Take(m_server.HostPort(), {});
    ASSERT_TRUE(held);
    std::jthread worker = StartWorker();
    ASSERT_TRUE(WaitFor([&] { return Status() == kStatusWaitingForHost; }));
    EXPECT_EQ(m_server.RequestCount("/f.bin"), 0);
    held.Release();
    worker.join();
    EXPECT_EQ(m_run.slots.result[0].load(), SLOT_DONE);
    EXPECT_EQ(Status(), "Complete");
    EXPECT_EQ(m_server.RequestCount("/f.bin"), 1);
    EXPECT_EQ(ReadWholeFile(m_local), PatternBytes(900));
}

TEST_F(HostWaitTest, AStopEndsTheWaitWithoutARequest) {
    const HostLimiter::Place held = m_run.context().hosts.Take(m_server.HostPort(), {});
    std::jthread worker = StartWorker();
    ASSERT_TRUE(WaitFor([&] { return Status() == kStatusWaitingForHost; }));
    m_run.context().stop.Request();
    worker.join();
    EXPECT_EQ(m_run.slots.result[0].load(), SLOT_IDLE);
    EXPECT_EQ(m_server.RequestCount("/f.bin"), 0);
}

// A place had at once shows no wait.
TEST_F(HostWaitTest, ADownloadWithAFreePlaceShowsNoWait) {
    StartWorker().join();
    EXPECT_EQ(m_run.slots.result[0].load(), SLOT_DONE);
    for (const SlotTexts& texts : m_receiver.TextsOf(0))
        EXPECT_NE(texts.status, kStatusWaitingForHost);
}

}  // namespace
