// The download worker against the loopback server: progress texts, lengths present and
// absent, bodies cut short, resumption with and without Range, the version a partial file
// came from, answers that carry no file, the maximum size, stalls, stops, and error pages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "DownloadProbe.h"
#include "control/Workspace.h"
#include "download/DownloadWorker.h"
#include "run/SlotTable.h"
#include "store/ProjectRecord.h"
#include "support/TestHttpServer.h"
#include "support/TestRun.h"

namespace {

// The downloads' low-speed limit shrinks to one second.
const bool kScaledTimers = [] { return setenv("FENNWICK_TIMER_SCALE", "0.01", 1) == 0; }();

class WorkerTest : public ::testing::Test {
  protected:
    void SetUp() override { m_run.SetEvents(&m_receiver); }

    // The context of the test's run, begun on first use.
    RunContext& Run() { return m_run.context(); }
    // A run after the last one: a fresh context, the counters back to 0.
    void NewRun() {
        m_run.Begin(ProjectRecord{});
        m_run.status.downloaded.store(0);
        m_run.status.queued.store(0);
    }

    // Runs a worker for slot to its end, as the scheduler would start it.
    int RunWorker(const std::string& target, int existingFiles, int slot = 0,
                  std::uint64_t maxBytes = 0) {
        return RunWorkerOn(m_server.Url(target), existingFiles, slot, maxBytes);
    }
    int RunWorkerOn(const std::string& url, int existingFiles, int slot = 0,
                    std::uint64_t maxBytes = 0) {
        m_run.slots.result[slot].store(SLOT_RUNNING);
        DownloadWorker worker(Run(), url, m_local, slot, "bin", existingFiles, maxBytes);
        worker.Run();
        return m_run.slots.result[slot].load();
    }
    bool AnyRequestHasRange() const {
        for (const auto& request : m_server.Requests()) {
            if (request.headers.count("range") != 0)
                return true;
        }
        return false;
    }

    SlotTexts LastTexts(int slot = 0) const { return m_run.slots.texts[slot].Snapshot(); }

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
    TestRun m_run;
    RecordingReceiver m_receiver{m_run.slots};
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
    EXPECT_EQ(m_run.status.downloaded.load(), 1);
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

// The status bar's bytes so far: what came over the network in this run, every attempt's
// bytes, and none of what a resumed file already held.
TEST_F(WorkerTest, TheRunCountsTheBytesEachAttemptReceived) {
    TestRoute route;
    route.body = PatternBytes(600);
    route.cutAfter = 300;
    m_server.Route("/cut", route);
    TestRoute whole;
    whole.body = PatternBytes(600);
    m_server.Route("/r", whole);
    m_run.status.bytesReceived.store(0);
    EXPECT_EQ(RunWorker("/cut", OVERWRITE), SLOT_DONE);
    EXPECT_EQ(m_run.status.bytesReceived.load(), 600u);
    WriteWholeFile(m_local, whole.body.substr(0, 200));
    EXPECT_EQ(RunWorker("/r", RESUME), SLOT_DONE);
    EXPECT_EQ(m_run.status.bytesReceived.load(), 1000u);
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
    EXPECT_EQ(m_run.status.downloaded.load(), 1);
}

TEST_F(WorkerTest, ErrorPageIsNeverSavedAsTheFile) {
    TestRoute route;
    route.status = 404;
    route.body = "<html>no such file</html>";
    m_server.Route("/gone", route);
    EXPECT_EQ(RunWorker("/gone", OVERWRITE), SLOT_FAILED);
    EXPECT_EQ(LastTexts().status, "failed: 404");
    EXPECT_EQ(ReadWholeFile(m_local), "");
    EXPECT_EQ(m_server.RequestCount("/gone"), 3);
    EXPECT_EQ(m_run.status.downloaded.load(), 0);
}

// A failed slot says why its last attempt failed, in the words of the report.
struct ReasonCase {
    const char* label;
    int status;            // the answer's status; 0: the server is gone (refused)
    bool resetConnection;  // the connection is closed without an answer
    const char* slotStatus;
};

class FailedSlotTest : public WorkerTest, public ::testing::WithParamInterface<ReasonCase> {};

TEST_P(FailedSlotTest, SaysWhy) {
    const ReasonCase& c = GetParam();
    std::string url;
    if (c.status == 0) {
        TestHttpServer gone;
        url = gone.Url("/x.zip");
    } else {
        TestRoute route;
        route.status = c.status;
        route.resetConnection = c.resetConnection;
        m_server.Route("/x.zip", route);
        url = m_server.Url("/x.zip");
    }
    EXPECT_EQ(RunWorkerOn(url, OVERWRITE), SLOT_FAILED);
    EXPECT_EQ(LastTexts().status, c.slotStatus);
    EXPECT_EQ(m_run.slots.texts[0].FailureReason(), std::string(c.slotStatus).substr(8));
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, FailedSlotTest,
    ::testing::Values(ReasonCase{"NotFound", 404, false, "failed: 404"},
                      ReasonCase{"Unavailable", 503, false, "failed: 503"},
                      ReasonCase{"Forbidden", 403, false, "failed: 403"},
                      ReasonCase{"Refused", 0, false, "failed: connection refused"},
                      ReasonCase{"Reset", 200, true, "failed: connection lost"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(WorkerTest, MissingDirectoryFailsEveryAttempt) {
    TestRoute route;
    route.body = "abc";
    m_server.Route("/f", route);
    m_local = m_scratch.file("no/such/dir/f.bin");
    EXPECT_EQ(RunWorker("/f", OVERWRITE), SLOT_FAILED);
    EXPECT_EQ(LastTexts().status, "failed: local file cannot be written");
}

// A stop: the flag first, then the running slots' handles, as run control does.
void StopLikeRunControl(RunContext& run) {
    run.stop.Request();
    run.slots.CloseRunningHandles();
}

class EveryModeTest : public WorkerTest, public ::testing::WithParamInterface<int> {};

// The local file is replaced only once the server has answered with the file.
TEST_P(EveryModeTest, LocalFileIsUntouchedWhileTheServerIsAsked) {
    TestRoute route;
    route.hang = true;
    m_server.Route("/hang", route);
    WriteWholeFile(m_local, std::string(1000, 'o'));
    m_run.slots.result[0].store(SLOT_RUNNING);
    DownloadWorker worker(Run(), m_server.Url("/hang"), m_local, 0, "bin", GetParam());
    std::thread thread([&] { worker.Run(); });
    const bool asked = WaitFor([&] { return m_server.RequestCount("/hang") == 1; });
    const std::string whileAsked = ReadWholeFile(m_local);
    StopLikeRunControl(Run());
    thread.join();
    ASSERT_TRUE(asked);
    EXPECT_EQ(whileAsked, std::string(1000, 'o'));
    EXPECT_EQ(ReadWholeFile(m_local), std::string(1000, 'o'));
    EXPECT_EQ(m_run.slots.result[0].load(), SLOT_IDLE);
    EXPECT_EQ(m_server.RequestCount("/hang"), 1);
}

TEST_P(EveryModeTest, FailedDownloadLeavesTheOldFileAsItWas) {
    TestRoute busy;
    busy.status = 503;
    busy.body = "<html>try later</html>";
    m_server.Route("/busy", busy);
    WriteWholeFile(m_local, "the good old file");
    EXPECT_EQ(RunWorker("/busy", GetParam()), SLOT_FAILED);
    EXPECT_EQ(ReadWholeFile(m_local), "the good old file");
    EXPECT_EQ(m_server.RequestCount("/busy"), 3);
}

TEST_P(EveryModeTest, FailedDownloadCreatesNoFile) {
    TestRoute busy;
    busy.status = 503;
    m_server.Route("/busy", busy);
    EXPECT_EQ(RunWorker("/busy", GetParam()), SLOT_FAILED);
    EXPECT_FALSE(FileExists(m_local));
}

INSTANTIATE_TEST_SUITE_P(Modes, EveryModeTest, ::testing::Values(SAVE_AS_OTHER, OVERWRITE, RESUME));

// The first answer fails before any byte: the next attempt must not take the old file for
// a partial download and append to it.
TEST_F(WorkerTest, OldFileIsReplacedNotContinuedAfterAFailedFirstAnswer) {
    TestRoute busy;
    busy.status = 503;
    TestRoute file;
    file.body = PatternBytes(600);
    m_server.RouteSequence("/f", {busy, file});
    WriteWholeFile(m_local, std::string(300, 'o'));
    EXPECT_EQ(RunWorker("/f", OVERWRITE), SLOT_DONE);
    EXPECT_EQ(ReadWholeFile(m_local), file.body);
    EXPECT_FALSE(AnyRequestHasRange());
}

struct NoFileCase {
    const char* label;
    int status;
    const char* header;  // "name: value" or ""
    // The slot's status at the end; "" for any failure: a 204 or 304 with a body leaves bytes
    // on the kept connection, so what the next attempt meets there varies.
    const char* slotStatus;
};

class AnswerWithoutFileTest : public WorkerTest,
                              public ::testing::WithParamInterface<NoFileCase> {};

// Only a 200, or a 206 to a range request, delivers the file; the others' bodies are never
// saved, and no file is created for them.
TEST_P(AnswerWithoutFileTest, FailsAndWritesNothing) {
    TestRoute route;
    route.status = GetParam().status;
    route.body = "<html>not the zip</html>";
    const std::string header = GetParam().header;
    if (!header.empty())
        route.headers[header.substr(0, header.find(':'))] = header.substr(header.find(':') + 2);
    m_server.Route("/a.zip", route);
    EXPECT_EQ(RunWorker("/a.zip", OVERWRITE), SLOT_FAILED);
    EXPECT_FALSE(FileExists(m_local));
    if (*GetParam().slotStatus != '\0') {
        EXPECT_EQ(LastTexts().status, GetParam().slotStatus);
    }
    EXPECT_TRUE(IsFailedStatus(LastTexts().status)) << LastTexts().status;
    EXPECT_EQ(m_run.status.downloaded.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, AnswerWithoutFileTest,
    ::testing::Values(NoFileCase{"NoContent", 204, "", ""}, NoFileCase{"NotModified", 304, "", ""},
                      NoFileCase{"RedirectWithoutLocation", 302, "", "failed: 302"},
                      NoFileCase{"PartialToAPlainGet", 206, "Content-Range: bytes 0-23/24",
                                 "failed: 206"}),
    [](const auto& info) { return std::string(info.param.label); });

struct CutCase {
    const char* label;
    bool chunked;
    bool supportRange;
};

class CutEveryTimeTest : public WorkerTest, public ::testing::WithParamInterface<CutCase> {};

// A body that ends before its announced end (its length, or its last chunk) on every
// attempt is a failed download, never a complete one.
TEST_P(CutEveryTimeTest, IsAFailedDownload) {
    TestRoute route;
    route.body = PatternBytes(1000);
    route.chunked = GetParam().chunked;
    route.supportRange = GetParam().supportRange;
    route.cutAfter = 300;
    m_server.Route("/cut", route);
    EXPECT_EQ(RunWorker("/cut", OVERWRITE), SLOT_FAILED);
    EXPECT_EQ(LastTexts().status, "failed: cut short");
    EXPECT_EQ(m_run.status.downloaded.load(), 0);
    EXPECT_EQ(ReadWholeFile(m_local), route.body.substr(0, 300));  // kept for a later resume
}

INSTANTIATE_TEST_SUITE_P(Bodies, CutEveryTimeTest,
                         ::testing::Values(CutCase{"ChunkedBeforeTheLastChunk", true, true},
                                           CutCase{"LengthWithoutRange", false, false}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(WorkerTest, DrippingBodyEndsAsAFailedDownload) {
    TestRoute route;
    route.body = PatternBytes(400);  // at 4 bytes a second it would come whole in 100 s
    route.chunkSize = 4;
    route.chunkDelayMs = 1000;
    m_server.Route("/drip", route);
    EXPECT_EQ(RunWorker("/drip", OVERWRITE), SLOT_FAILED);
    EXPECT_EQ(LastTexts().status, "failed: timed out");
}

TEST_F(WorkerTest, LocalFileUrlIsDownloaded) {
    const std::string source = m_scratch.file("source.bin");
    WriteWholeFile(source, PatternBytes(1500));
    EXPECT_EQ(RunWorkerOn("file://" + source, OVERWRITE), SLOT_DONE);
    EXPECT_EQ(ReadWholeFile(m_local), PatternBytes(1500));
}

// --- The maximum size ------------------------------------------------------------------

constexpr std::uint64_t kMaxBytes = 1000;

struct SizeCase {
    const char* label;
    bool sendContentLength;
    bool chunked;
    bool endless;
    std::size_t size;
    int result;
};

class MaximumSizeTest : public WorkerTest, public ::testing::WithParamInterface<SizeCase> {};

// A transfer that passes the maximum stops at once, whether its length was announced or
// not; its file is not kept, and no second attempt is made.
TEST_P(MaximumSizeTest, HoldsDuringTheTransfer) {
    const SizeCase& c = GetParam();
    TestRoute route;
    route.body = PatternBytes(c.size);
    route.sendContentLength = c.sendContentLength;
    route.chunked = c.chunked;
    route.endless = c.endless;
    m_server.Route("/big", route);
    EXPECT_EQ(RunWorker("/big", SAVE_AS_OTHER, 0, kMaxBytes), c.result);
    if (c.result == SLOT_DONE) {
        EXPECT_EQ(ReadWholeFile(m_local), route.body);
    } else {
        EXPECT_FALSE(FileExists(m_local));
        EXPECT_EQ(m_server.RequestCount("/big"), 1);
        EXPECT_EQ(LastTexts().status, "failed: above the maximum size");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, MaximumSizeTest,
    ::testing::Values(SizeCase{"AnnouncedLength", true, false, false, 5000, SLOT_FAILED},
                      SizeCase{"NoLength", false, false, false, 5000, SLOT_FAILED},
                      SizeCase{"Chunked", false, true, false, 5000, SLOT_FAILED},
                      SizeCase{"Endless", false, false, true, 700, SLOT_FAILED},
                      SizeCase{"EndlessChunked", false, true, true, 700, SLOT_FAILED},
                      SizeCase{"ExactlyTheMaximum", false, false, false, 1000, SLOT_DONE},
                      SizeCase{"ExactlyTheMaximumAnnounced", true, false, false, 1000, SLOT_DONE}),
    [](const auto& info) { return std::string(info.param.label); });

// The size check answered small; the download brings more. The old file is not replaced
// when the length gives the size away before any byte.
TEST_F(WorkerTest, TooBigByItsLengthLeavesTheOldFile) {
    TestRoute route;
    route.body = PatternBytes(5000);
    m_server.Route("/big", route);
    WriteWholeFile(m_local, "the good old file");
    EXPECT_EQ(RunWorker("/big", OVERWRITE, 0, kMaxBytes), SLOT_FAILED);
    EXPECT_EQ(ReadWholeFile(m_local), "the good old file");
}

// --- The version a partial file came from ------------------------------------------------

TEST_F(WorkerTest, OriginIsStoredBeforeTheFirstByte) {
    TestRoute route;
    route.body = PatternBytes(600);
    route.headers["ETag"] = "\"v1\"";
    route.chunkDelayMs = 20000;  // the headers come at once, the body does not
    m_server.Route("/f", route);
    m_run.slots.result[0].store(SLOT_RUNNING);
    DownloadWorker worker(Run(), m_server.Url("/f"), m_local, 0, "bin", OVERWRITE);
    std::thread thread([&] { worker.Run(); });
    // The file is created a moment before its attribute is set: wait for the attribute,
    // then see that no byte of the body has been written yet.
    std::string origin;
    const bool stored = WaitFor([&] {
        origin = FileExists(m_local) ? OriginAttribute(m_local) : std::string();
        return !origin.empty();
    });
    const std::string bytes = ReadWholeFile(m_local);
    StopLikeRunControl(Run());
    thread.join();
    ASSERT_TRUE(stored);
    EXPECT_EQ(origin, "600\n\"v1\"");
    EXPECT_TRUE(bytes.empty());
}

// A file that changed between runs is fetched again whole, never spliced from two versions.
TEST_F(WorkerTest, ChangedFileIsFetchedWholeNotSpliced) {
    TestRoute first;
    first.body = PatternBytes(100000);
    first.headers["ETag"] = "\"v1\"";
    first.cutAfter = 50000;
    first.supportRange = false;
    m_server.Route("/f.zip", first);
    EXPECT_EQ(RunWorker("/f.zip", RESUME), SLOT_FAILED);
    ASSERT_EQ(ReadWholeFile(m_local), first.body.substr(0, 50000));
    EXPECT_EQ(OriginAttribute(m_local), "100000\n\"v1\"");

    NewRun();
    TestRoute changed;
    changed.body = std::string(100000, 'n');
    changed.headers["ETag"] = "\"v2\"";
    m_server.Route("/f.zip", changed);
    const std::size_t before = m_server.Requests().size();
    EXPECT_EQ(RunWorker("/f.zip", RESUME), SLOT_DONE);
    EXPECT_EQ(ReadWholeFile(m_local), changed.body);
    EXPECT_EQ(OriginAttribute(m_local), "100000\n\"v2\"");  // a complete file keeps it
    const auto requests = m_server.Requests();
    ASSERT_EQ(requests.size(), before + 1);
    EXPECT_EQ(requests.back().headers.count("range"), 0u);
}

// A server that gives only weak tags, and honours a plain Range: the changed tag alone shows
// that the partial file is of another version.
TEST_F(WorkerTest, ChangedWeakTagIsFetchedWholeNotSpliced) {
    TestRoute first;
    first.body = PatternBytes(100000);
    first.headers["ETag"] = "W/\"a\"";
    first.cutAfter = 50000;
    first.supportRange = false;
    m_server.Route("/f.zip", first);
    EXPECT_EQ(RunWorker("/f.zip", RESUME), SLOT_FAILED);
    ASSERT_EQ(ReadWholeFile(m_local), first.body.substr(0, 50000));

    NewRun();
    TestRoute changed;
    changed.body = std::string(100000, 'n');
    changed.headers["ETag"] = "W/\"b\"";
    m_server.Route("/f.zip", changed);
    EXPECT_EQ(RunWorker("/f.zip", RESUME), SLOT_DONE);
    EXPECT_EQ(ReadWholeFile(m_local), changed.body);
}

TEST_F(WorkerTest, RememberedVersionIsContinuedWithIfRange) {
    TestRoute route;
    route.body = PatternBytes(600);
    route.headers["ETag"] = "\"v1\"";
    m_server.Route("/r", route);
    WriteWholeFile(m_local, route.body.substr(0, 300));
    SetOriginAttribute(m_local, "600\n\"v1\"");
    EXPECT_EQ(RunWorker("/r", RESUME), SLOT_DONE);
    EXPECT_EQ(ReadWholeFile(m_local), route.body);
    const RecordedRequest ranged = m_server.Requests().back();
    EXPECT_EQ(ranged.headers.at("range"), "bytes=300-");
    EXPECT_EQ(ranged.headers.at("if-range"), "\"v1\"");
}

// The resource changes between the plain answer and the ranged one: If-Range brings the
// new version whole, and the file starts again from it.
TEST_F(WorkerTest, VersionChangedBeforeTheRangeStartsAgain) {
    TestRoute first;
    first.body = PatternBytes(600);
    first.headers["ETag"] = "\"v1\"";
    TestRoute changed;
    changed.body = std::string(600, 'n');
    changed.headers["ETag"] = "\"v2\"";
    m_server.RouteSequence("/r", {first, changed});
    WriteWholeFile(m_local, first.body.substr(0, 300));
    SetOriginAttribute(m_local, "600\n\"v1\"");
    EXPECT_EQ(RunWorker("/r", RESUME), SLOT_DONE);
    EXPECT_EQ(ReadWholeFile(m_local), changed.body);
    EXPECT_EQ(OriginAttribute(m_local), "600\n\"v2\"");
}

struct MismatchCase {
    const char* label;
    const char* origin;  // remembered with the partial file
    std::size_t size;    // of the resource now
    const char* etag;    // "" for none
};

class RememberedMismatchTest : public WorkerTest,
                               public ::testing::WithParamInterface<MismatchCase> {};

// What the server answers now is not what started the partial file: it starts again from
// byte 0 without asking for a range.
TEST_P(RememberedMismatchTest, StartsAgainFromByteZero) {
    const MismatchCase& c = GetParam();
    TestRoute route;
    route.body = std::string(c.size, 'n');
    if (*c.etag != '\0')
        route.headers["ETag"] = c.etag;
    m_server.Route("/r", route);
    WriteWholeFile(m_local, std::string(300, 'o'));
    SetOriginAttribute(m_local, c.origin);
    EXPECT_EQ(RunWorker("/r", RESUME), SLOT_DONE);
    EXPECT_EQ(ReadWholeFile(m_local), route.body);
    EXPECT_FALSE(AnyRequestHasRange());
}

INSTANTIATE_TEST_SUITE_P(Cases, RememberedMismatchTest,
                         ::testing::Values(MismatchCase{"TotalGrew", "600\n", 900, ""},
                                           MismatchCase{"OtherTag", "600\n\"v1\"", 600, "\"v2\""},
                                           MismatchCase{"TagGone", "600\n\"v1\"", 600, ""},
                                           MismatchCase{"SameLengthOtherTag", "300\n\"v1\"", 300,
                                                        "\"v2\""}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(WorkerTest, StopInTheMiddleEndsWithOutcomeZero) {
    TestRoute route;
    route.body = PatternBytes(20000);
    route.chunkSize = 200;
    route.chunkDelayMs = 30;
    m_server.Route("/slow", route);
    m_run.slots.result[0].store(SLOT_RUNNING);
    DownloadWorker worker(Run(), m_server.Url("/slow"), m_local, 0, "bin", OVERWRITE);
    std::thread thread([&] { worker.Run(); });
    const bool started = WaitFor([&] { return !LastTexts().progress.empty(); });
    StopLikeRunControl(Run());
    thread.join();
    ASSERT_TRUE(started);
    EXPECT_EQ(m_run.slots.result[0].load(), SLOT_IDLE);
    EXPECT_EQ(LastTexts().status, kStatusDownloading);
    EXPECT_EQ(m_run.status.downloaded.load(), 0);
    EXPECT_LT(ReadWholeFile(m_local).size(), route.body.size());
    EXPECT_FALSE(m_run.slots.session[0].IsPublished());
    EXPECT_FALSE(m_run.slots.request[0].IsPublished());
}

TEST(LocalFileSize, MissingFileIsZero) {
    ScratchDir scratch;
    EXPECT_EQ(GetLocalFileSize(scratch.file("none")), 0u);
    WriteWholeFile(scratch.file("five"), "12345");
    EXPECT_EQ(GetLocalFileSize(scratch.file("five")), 5u);
    EXPECT_EQ(GetLocalFileSize(scratch.path()), 0u);
}

}  // namespace
