// Replacing a file that is there already ("overwrite directly", or "resume" over another
// version): the old file stays exactly as it was until the new one is complete, then the new
// one takes its place; no temporary outlives its worker.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "DownloadProbe.h"
#include "download/DownloadWorker.h"
#include "download/FileOrigin.h"
#include "download/LocalFile.h"
#include "run/SlotTable.h"
#include "store/ProjectRecord.h"
#include "support/TestHttpServer.h"
#include "support/TestRun.h"

namespace {

// The downloads' low-speed limit shrinks to one second.
const bool kScaledTimers = [] { return setenv("FENNWICK_TIMER_SCALE", "0.01", 1) == 0; }();

constexpr std::uint64_t kMaxBytes = 1000;
const std::string kOldBytes = "the good old file";
const std::string kOldOrigin = "17\n\"v1\"";  // the old file came from version v1

enum class Failure { CutEveryTime, CutWhileResumed, TooBigWithoutLength, StopDuringTransfer };

struct FailureCase {
    const char* label;
    int mode;
    Failure failure;
};

class ReplacementTest : public ::testing::Test {
  protected:
    void SetUp() override { m_run.SetEvents(&m_receiver); }

    // The context of the test's run, begun on first use.
    RunContext& Run() { return m_run.context(); }

    // The old file, complete, with the origin of the version it came from.
    void PlaceOldFile() {
        WriteWholeFile(m_local, kOldBytes);
        SetOriginAttribute(m_local, kOldOrigin);
    }

    // The new version on the server: another tag, so "resume" must start it from byte 0.
    static TestRoute NewVersion(std::size_t size) {
        TestRoute route;
        route.body = PatternBytes(size);
        route.headers["ETag"] = "\"v2\"";
        return route;
    }

    int RunWorker(int mode, std::uint64_t maxBytes = 0) {
        m_run.slots.result[0].store(SLOT_RUNNING);
        DownloadWorker worker(Run(), m_server.Url("/f.bin"), m_local, 0, "bin", mode, maxBytes);
        worker.Run();
        return m_run.slots.result[0].load();
    }

    // Every name in the download directory: a temporary left behind shows here.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_scratch.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::vector<std::string> RangesAsked() const {
        std::vector<std::string> ranges;
        for (const auto& request : m_server.Requests())
            ranges.push_back(request.headers.count("range") ? request.headers.at("range") : "");
        return ranges;
    }

    ScratchDir m_scratch;
    std::string m_local = m_scratch.file("file.bin");
    TestHttpServer m_server;
    TestRun m_run;
    RecordingReceiver m_receiver{m_run.slots};
};

class FailedReplacementTest : public ReplacementTest,
                              public ::testing::WithParamInterface<FailureCase> {
  protected:
    // Runs the worker into the failure; true when the old file was intact while the new
    // one was on its way.
    int RunIntoFailure(bool& oldIntactMeanwhile) {
        const int mode = GetParam().mode;
        switch (GetParam().failure) {
            case Failure::CutEveryTime:
            case Failure::CutWhileResumed: {
                TestRoute route = NewVersion(1000);
                route.cutAfter = 300;
                route.supportRange = GetParam().failure == Failure::CutWhileResumed;
                m_server.Route("/f.bin", route);
                return RunWorker(mode);
            }
            case Failure::TooBigWithoutLength: {
                TestRoute route = NewVersion(5000);
                route.sendContentLength = false;
                m_server.Route("/f.bin", route);
                return RunWorker(mode, kMaxBytes);
            }
            case Failure::StopDuringTransfer:
                break;
        }
        TestRoute route = NewVersion(20000);
        route.chunkSize = 200;
        route.chunkDelayMs = 30;
        m_server.Route("/f.bin", route);
        m_run.slots.result[0].store(SLOT_RUNNING);
        DownloadWorker worker(Run(), m_server.Url("/f.bin"), m_local, 0, "bin", mode);
        std::thread thread([&] { worker.Run(); });
        const bool started =
            WaitFor([&] { return !m_run.slots.texts[0].Snapshot().progress.empty(); });
        oldIntactMeanwhile = started && ReadWholeFile(m_local) == kOldBytes;
        Run().stop.Request();
        m_run.slots.CloseRunningHandles();
        thread.join();
        return m_run.slots.result[0].load();
    }
};

TEST_P(FailedReplacementTest, LeavesTheOldFileAsItWasAndNoTemporary) {
    PlaceOldFile();
    bool oldIntactMeanwhile = true;
    const int result = RunIntoFailure(oldIntactMeanwhile);
    EXPECT_EQ(result, GetParam().failure == Failure::StopDuringTransfer ? SLOT_IDLE : SLOT_FAILED);
    EXPECT_TRUE(oldIntactMeanwhile);
    EXPECT_EQ(ReadWholeFile(m_local), kOldBytes);
    EXPECT_EQ(OriginAttribute(m_local), kOldOrigin);
    EXPECT_EQ(Names(), std::vector<std::string>{"file.bin"});
    EXPECT_EQ(m_run.status.downloaded.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedReplacementTest,
    ::testing::Values(
        FailureCase{"OverwriteCutEveryTime", OVERWRITE, Failure::CutEveryTime},
        FailureCase{"OverwriteCutWhileResumed", OVERWRITE, Failure::CutWhileResumed},
        FailureCase{"OverwriteTooBigWithoutLength", OVERWRITE, Failure::TooBigWithoutLength},
        FailureCase{"OverwriteStopDuringTransfer", OVERWRITE, Failure::StopDuringTransfer},
        FailureCase{"ResumeCutEveryTime", RESUME, Failure::CutEveryTime},
        FailureCase{"ResumeCutWhileResumed", RESUME, Failure::CutWhileResumed},
        FailureCase{"ResumeTooBigWithoutLength", RESUME, Failure::TooBigWithoutLength},
        FailureCase{"ResumeStopDuringTransfer", RESUME, Failure::StopDuringTransfer}),
    [](const auto& info) { return std::string(info.param.label); });

class ModeTest : public ReplacementTest, public ::testing::WithParamInterface<int> {};

// A first answer cut short goes on in the temporary (never the old file), and the complete
// file takes the old one's place.
TEST_P(ModeTest, CompleteFileReplacesTheOldOne) {
    PlaceOldFile();
    TestRoute cut = NewVersion(1000);
    cut.cutAfter = 300;
    m_server.RouteSequence("/f.bin", {cut, NewVersion(1000)});
    EXPECT_EQ(RunWorker(GetParam()), SLOT_DONE);
    EXPECT_EQ(ReadWholeFile(m_local), PatternBytes(1000));
    EXPECT_EQ(OriginAttribute(m_local), "1000\n\"v2\"");
    EXPECT_EQ(Names(), std::vector<std::string>{"file.bin"});
    EXPECT_EQ(RangesAsked(), std::vector<std::string>({"", "", "bytes=300-"}));
}

// A temporary of a killed process may look like a partial file of the very version on the
// server; it is started again from byte 0, never continued.
TEST_P(ModeTest, LeftoverTemporaryIsNotContinued) {
    PlaceOldFile();
    const std::string leftover = m_scratch.file(".file.bin.fennwick-part");
    WriteWholeFile(leftover, std::string(300, 'x'));
    SetOriginAttribute(leftover, "1000\n\"v2\"");
    m_server.Route("/f.bin", NewVersion(1000));
    EXPECT_EQ(RunWorker(GetParam()), SLOT_DONE);
    EXPECT_EQ(ReadWholeFile(m_local), PatternBytes(1000));
    EXPECT_EQ(Names(), std::vector<std::string>{"file.bin"});
}

// A link planted at the temporary's name leads nowhere: the download fails, the old file and
// the link's target stay as they were.
TEST_P(ModeTest, LinkAtTheTemporaryIsNotFollowed) {
    PlaceOldFile();
    ScratchDir outside;
    const std::string victim = outside.file("victim");
    WriteWholeFile(victim, "not yours");
    ASSERT_EQ(::symlink(victim.c_str(), m_scratch.file(".file.bin.fennwick-part").c_str()), 0);
    m_server.Route("/f.bin", NewVersion(1000));
    EXPECT_EQ(RunWorker(GetParam()), SLOT_FAILED);
    EXPECT_EQ(ReadWholeFile(victim), "not yours");
    EXPECT_EQ(ReadWholeFile(m_local), kOldBytes);
}

INSTANTIATE_TEST_SUITE_P(Modes, ModeTest, ::testing::Values(OVERWRITE, RESUME),
                         [](const auto& info) {
                             return info.param == RESUME ? "Resume" : "Overwrite";
                         });

// With no file at the path the target is written directly: a stopped download leaves its
// partial file there for the next run to continue.
TEST_F(ReplacementTest, WithoutAnOldFileTheTargetIsWrittenDirectly) {
    TestRoute route = NewVersion(1000);
    route.cutAfter = 300;
    route.supportRange = false;
    m_server.Route("/f.bin", route);
    EXPECT_EQ(RunWorker(OVERWRITE), SLOT_FAILED);
    EXPECT_EQ(ReadWholeFile(m_local), PatternBytes(300));
    EXPECT_EQ(Names(), std::vector<std::string>{"file.bin"});
}

// The row's own path from an earlier run may hold the old file that a failed replacement
// kept (no origin: this program did not start it). Outside "resume" it is replaced whole,
// never appended to.
TEST_F(ReplacementTest, OwnPathHoldingAFileWithoutOriginIsNotAppendedTo) {
    WriteWholeFile(m_local, kOldBytes);
    m_server.Route("/f.bin", NewVersion(1000));
    m_run.slots.result[0].store(SLOT_RUNNING);
    DownloadWorker worker(Run(), m_server.Url("/f.bin"), m_local, 0, "bin", OVERWRITE, 0, true);
    worker.Run();
    EXPECT_EQ(m_run.slots.result[0].load(), SLOT_DONE);
    EXPECT_EQ(ReadWholeFile(m_local), PatternBytes(1000));
    EXPECT_EQ(Names(), std::vector<std::string>{"file.bin"});
    for (const std::string& range : RangesAsked())
        EXPECT_EQ(range, "");
}

// The row's own partial file from an earlier run, against a server that ignores ranges, is
// started again in place: a pause keeps the new bytes, so each run gets further.
TEST_F(ReplacementTest, OwnPartialFileIsStartedAgainInPlace) {
    const std::string source = SourceKey(m_server.Url("/f.bin"));
    WriteWholeFile(m_local, std::string(300, 'x'));
    SetOriginAttribute(m_local, FileOrigin{"\"v2\"", 20000, source}.Encode());
    TestRoute route = NewVersion(20000);
    route.supportRange = false;
    route.chunkSize = 200;
    route.chunkDelayMs = 30;
    m_server.Route("/f.bin", route);
    m_run.slots.result[0].store(SLOT_RUNNING);
    DownloadWorker worker(Run(), m_server.Url("/f.bin"), m_local, 0, "bin", SAVE_AS_OTHER, 0, true,
                          source);
    std::thread thread([&] { worker.Run(); });
    const bool started = WaitFor([&] {
        const std::string bytes = ReadWholeFile(m_local);
        return bytes.size() > 1000 && bytes.size() < 20000;
    });
    Run().stop.Request();
    m_run.slots.CloseRunningHandles();
    thread.join();
    EXPECT_TRUE(started);
    const std::string kept = ReadWholeFile(m_local);
    EXPECT_GT(kept.size(), 1000u);
    EXPECT_EQ(kept, PatternBytes(20000).substr(0, kept.size()));
    EXPECT_EQ(Names(), std::vector<std::string>{"file.bin"});
}

// A name too long for the temporary's prefix and suffix still gets a sibling the file
// system takes, and two such names do not share one.
TEST(TemporarySibling, LongNamesFitAndStayApart) {
    ScratchDir scratch;
    std::filesystem::create_directory(scratch.file("d"));
    const std::string stem(250, 'a');
    const LocalFilePath first =
        TemporarySibling(LocalFilePath(scratch.path(), "d/" + stem + ".zip"));
    const LocalFilePath second =
        TemporarySibling(LocalFilePath(scratch.path(), "d/" + stem + ".bin"));
    EXPECT_NE(first, second);
    EXPECT_EQ(first.relative.rfind("d/.", 0), 0u);
    LocalFile file(first, LocalFile::Mode::Rewrite);
    EXPECT_TRUE(file.IsOpen());
}

}  // namespace
