// The download worker against the loopback server: progress texts, lengths present and
// absent, bodies cut short, resumption with and without Range, stops, and error pages.
#include <gtest/gtest.h>

#include <thread>

#include "DownloadProbe.h"
#include "download/SlotTable.h"
#include "download/downfiles.h"
#include "store/ProjectRecord.h"
#include "store/RunState.h"
#include "support/TestHttpServer.h"

namespace {

class WorkerTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetDownloadState(); }

    // Runs a worker for slot to its end, as the scheduler would start it.
    int RunWorker(const std::string& target, int ifoverwrite, int slot = 0) {
        g_SlotResult[slot].store(SLOT_RUNNING);
        downfiles worker(m_server.Url(target), m_local, slot, "bin", ifoverwrite);
        worker.Run();
        return g_SlotResult[slot].load();
    }

    SlotTexts LastTexts(int slot = 0) const { return g_DownloadSlots[slot].Snapshot(); }

    std::vector<std::string> Progresses(int slot = 0) const {
        std::vector<std::string> progress;
        for (const auto& texts : m_receiver.TextsOf(slot)) {
            if (!texts.progress.empty())
                progress.push_back(texts.progress);
        }
        return progress;
    }

    ScratchDir m_scratch;
    std::string m_local = m_scratch.file("file.bin");
    TestHttpServer m_server;
    RecordingReceiver m_receiver;
};

TEST_F(WorkerTest, SixHundredBytesShowEachBlockThenComplete) {
    TestRoute route;
    route.body = PatternBytes(600);
    route.chunkSize = 512;
    route.chunkDelayMs = 20;
    m_server.Route("/f.bin", route);
    EXPECT_EQ(RunWorker("/f.bin", OVERWRITE, 5), SLOT_DONE);
    const std::vector<SlotTexts> expected = {
        {"", "bin", "", ""},
        {"", "bin", "downloading", ""},
        {"", "bin", "downloading", "512 bytes of 600 "},
        {"", "bin", "downloading", "600 bytes of 600 "},
        {"", "bin", "Complete", "600 bytes of 600 "},
    };
    EXPECT_EQ(m_receiver.TextsOf(5), expected);
    EXPECT_EQ(ReadWholeFile(m_local), route.body);
    EXPECT_EQ(g_nDownloaded.load(), 1);
    EXPECT_TRUE(m_receiver.TextsOf(0).empty());
}

TEST_F(WorkerTest, NoLengthCompletesWhenTheResourceEnds) {
    TestRoute route;
    route.body = PatternBytes(700);
    route.sendContentLength = false;
    m_server.Route("/n", route);
    EXPECT_EQ(RunWorker("/n", OVERWRITE), SLOT_DONE);
    EXPECT_EQ(ReadWholeFile(m_local), route.body);
    EXPECT_EQ(LastTexts().status, kStatusComplete);
    EXPECT_EQ(LastTexts().progress, "700 bytes of 700 ");
}

TEST_F(WorkerTest, CutShortIsContinuedByTheNextAttempt) {
    TestRoute route;
    route.body = PatternBytes(600);
    route.cutAfter = 300;  // the ranged answer (300 bytes) then arrives whole
    m_server.Route("/cut", route);
    EXPECT_EQ(RunWorker("/cut", OVERWRITE), SLOT_DONE);
    EXPECT_EQ(ReadWholeFile(m_local), route.body);
    // The second attempt opens the URL, then asks for the missing bytes only.
    const auto requests = m_server.Requests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests.front().headers.count("range"), 0u);
    EXPECT_EQ(requests.back().headers.at("range"), "bytes=300-");
}

TEST_F(WorkerTest, ResumeAppendsToThePartialFile) {
    TestRoute route;
    route.body = PatternBytes(600);
    m_server.Route("/r", route);
    WriteWholeFile(m_local, route.body.substr(0, 300));
    EXPECT_EQ(RunWorker("/r", RESUME), SLOT_DONE);
    EXPECT_EQ(ReadWholeFile(m_local), route.body);
    EXPECT_EQ(Progresses(), std::vector<std::string>({"600 bytes of 600 ", "600 bytes of 600 "}));
}

TEST_F(WorkerTest, RefusedRangeStartsAgainFromByteZero) {
    TestRoute route;
    route.body = PatternBytes(600);
    route.supportRange = false;
    m_server.Route("/r", route);
    WriteWholeFile(m_local, std::string(300, 'z'));
    EXPECT_EQ(RunWorker("/r", RESUME), SLOT_DONE);
    EXPECT_EQ(ReadWholeFile(m_local), route.body);
}

TEST_F(WorkerTest, LocalFileLargerThanTheResourceIsFetchedAgain) {
    TestRoute route;
    route.body = PatternBytes(600);
    m_server.Route("/r", route);
    WriteWholeFile(m_local, std::string(900, 'z'));
    EXPECT_EQ(RunWorker("/r", RESUME), SLOT_DONE);
    EXPECT_EQ(ReadWholeFile(m_local), route.body);
}

TEST_F(WorkerTest, ExactLengthFileIsLeftAloneAndCounts) {
    TestRoute route;
    route.body = PatternBytes(600);
    m_server.Route("/r", route);
    const std::string local(600, 'k');  // same length, other bytes: proves nothing was written
    WriteWholeFile(m_local, local);
    EXPECT_EQ(RunWorker("/r", RESUME), SLOT_DONE);
    EXPECT_EQ(ReadWholeFile(m_local), local);
    EXPECT_EQ(LastTexts().status, kStatusComplete);
    EXPECT_EQ(LastTexts().progress, "600 bytes of 600 ");
    EXPECT_EQ(g_nDownloaded.load(), 1);
}

TEST_F(WorkerTest, ErrorPageIsNeverSavedAsTheFile) {
    TestRoute route;
    route.status = 404;
    route.body = "<html>no such file</html>";
    m_server.Route("/gone", route);
    EXPECT_EQ(RunWorker("/gone", OVERWRITE), SLOT_FAILED);
    EXPECT_EQ(LastTexts().status, kStatusFailed);
    EXPECT_EQ(ReadWholeFile(m_local), "");
    EXPECT_EQ(m_server.RequestCount("/gone"), 3);
    EXPECT_EQ(g_nDownloaded.load(), 0);
}

TEST_F(WorkerTest, MissingDirectoryFailsEveryAttempt) {
    TestRoute route;
    route.body = "abc";
    m_server.Route("/f", route);
    m_local = m_scratch.file("no/such/dir/f.bin");
    EXPECT_EQ(RunWorker("/f", OVERWRITE), SLOT_FAILED);
    EXPECT_EQ(LastTexts().status, kStatusFailed);
}

// A stop: the flag first, then the running slots' handles, as StopAll does.
void StopLikeStopAll() {
    g_bStop.store(1);
    CloseRunningSlotHandles();
}

class TruncateFirstTest : public WorkerTest, public ::testing::WithParamInterface<int> {};

TEST_P(TruncateFirstTest, LocalFileIsEmptiedBeforeTheServerIsAsked) {
    TestRoute route;
    route.hang = true;
    m_server.Route("/hang", route);
    WriteWholeFile(m_local, std::string(1000, 'o'));
    g_SlotResult[0].store(SLOT_RUNNING);
    downfiles worker(m_server.Url("/hang"), m_local, 0, "bin", GetParam());
    std::thread thread([&] { worker.Run(); });
    const bool asked = WaitFor([&] { return m_server.RequestCount("/hang") == 1; });
    const std::string whileAsked = ReadWholeFile(m_local);
    StopLikeStopAll();
    thread.join();
    ASSERT_TRUE(asked);
    EXPECT_EQ(whileAsked, "");
    EXPECT_EQ(g_SlotResult[0].load(), SLOT_IDLE);
    EXPECT_EQ(m_server.RequestCount("/hang"), 1);
}

INSTANTIATE_TEST_SUITE_P(Modes, TruncateFirstTest, ::testing::Values(SAVE_AS_OTHER, OVERWRITE));

TEST_F(WorkerTest, StopInTheMiddleEndsWithOutcomeZero) {
    TestRoute route;
    route.body = PatternBytes(20000);
    route.chunkSize = 200;
    route.chunkDelayMs = 30;
    m_server.Route("/slow", route);
    g_SlotResult[0].store(SLOT_RUNNING);
    downfiles worker(m_server.Url("/slow"), m_local, 0, "bin", OVERWRITE);
    std::thread thread([&] { worker.Run(); });
    const bool started = WaitFor([&] { return !LastTexts().progress.empty(); });
    StopLikeStopAll();
    thread.join();
    ASSERT_TRUE(started);
    EXPECT_EQ(g_SlotResult[0].load(), SLOT_IDLE);
    EXPECT_EQ(LastTexts().status, kStatusDownloading);
    EXPECT_EQ(g_nDownloaded.load(), 0);
    EXPECT_LT(ReadWholeFile(m_local).size(), route.body.size());
    EXPECT_FALSE(g_SlotInet[0].IsPublished());
    EXPECT_FALSE(g_SlotRequest[0].IsPublished());
}

TEST(LocalFileSize, MissingFileIsZero) {
    ScratchDir scratch;
    EXPECT_EQ(GetLocalFileSize(scratch.file("none")), 0u);
    WriteWholeFile(scratch.file("five"), "12345");
    EXPECT_EQ(GetLocalFileSize(scratch.file("five")), 5u);
    EXPECT_EQ(GetLocalFileSize(scratch.path()), 0u);
}

}  // namespace
