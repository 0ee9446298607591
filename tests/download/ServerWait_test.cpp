// Downloads from a server that asks to slow down (429 or 503 with Retry-After): the worker
// waits as asked without using up its attempts, the slot says it waits, and the host's
// connections are halved; answers that ask for nothing readable fail as any error does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "DownloadProbe.h"
#include "download/DownloadWorker.h"
#include "run/SlotTable.h"
#include "store/ProjectRecord.h"
#include "support/TestHttpServer.h"
#include "support/TestRun.h"

namespace {

// One second of Retry-After becomes 10 ms.
const bool kScaledTimers = [] { return setenv("FENNWICK_TIMER_SCALE", "0.01", 1) == 0; }();

class ServerWaitTest : public ::testing::Test {
  protected:
    void SetUp() override { m_run.SetEvents(&m_receiver); }

    int RunWorker(const std::string& target) {
        m_run.slots.result[0].store(SLOT_RUNNING);
        DownloadWorker worker(m_run.context(), m_server.Url(target), m_local, 0, "bin", OVERWRITE);
        worker.Run();
        return m_run.slots.result[0].load();
    }
    std::vector<std::string> Statuses() const {
        std::vector<std::string> statuses;
        for (const SlotTexts& texts : m_receiver.TextsOf(0))
            if (statuses.empty() || statuses.back() != texts.status)
                statuses.push_back(texts.status);
        return statuses;
    }

    ScratchDir m_scratch;
    std::string m_local = m_scratch.file("file.bin");
    TestHttpServer m_server;
    TestRun m_run;
    RecordingReceiver m_receiver{m_run.slots};
};

TestRoute Busy(int status, std::string retryAfter) {
    TestRoute route;
    route.status = status;
    route.body = "<html>slow down</html>";
    if (!retryAfter.empty())
        route.headers["Retry-After"] = std::move(retryAfter);
    return route;
}

// Three "slow down" answers before the file: with the waits using up the three attempts it
// would never arrive.
TEST_F(ServerWaitTest, TheFileArrivesAfterTheWaitsTheServerAskedFor) {
    TestRoute file;
    file.body = PatternBytes(700);
    m_server.RouteSequence("/f.bin", {Busy(429, "1"), Busy(503, "1"), Busy(429, "1"), file});
    EXPECT_EQ(RunWorker("/f.bin"), SLOT_DONE);
    EXPECT_EQ(ReadWholeFile(m_local), file.body);

    const std::vector<RecordedRequest> requests = m_server.Requests();
    ASSERT_EQ(requests.size(), 4u);
    for (std::size_t i = 1; i < requests.size(); ++i)
        EXPECT_GE(requests[i].at - requests[i - 1].at, std::chrono::milliseconds(9)) << i;
    const std::vector<std::string> statuses = Statuses();
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), "waiting 1 s (server busy)"),
              statuses.end());
    EXPECT_EQ(statuses.back(), "Complete");
    EXPECT_EQ(m_run.context().hosts.Allowed(m_server.HostPort()), 1);
}

struct FailCase {
    const char* label;
    int status;
    const char* retryAfter;
};

class NoReadableWaitTest : public ServerWaitTest, public ::testing::WithParamInterface<FailCase> {};

// As before: three failed attempts, no wait shown, the host's connections as they were.
TEST_P(NoReadableWaitTest, FailsAfterThreeAttempts) {
    m_server.Route("/f.bin", Busy(GetParam().status, GetParam().retryAfter));
    EXPECT_EQ(RunWorker("/f.bin"), SLOT_FAILED);
    EXPECT_EQ(m_server.RequestCount("/f.bin"), 3);
    EXPECT_EQ(m_run.slots.texts[0].Snapshot().status,
              "failed: " + std::to_string(GetParam().status));
    for (const std::string& status : Statuses())
        EXPECT_EQ(status.find("waiting"), std::string::npos) << status;
    EXPECT_EQ(m_run.context().hosts.Allowed(m_server.HostPort()), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Answers, NoReadableWaitTest,
                         ::testing::Values(FailCase{"ServiceUnavailableWithoutRetryAfter", 503, ""},
                                           FailCase{"TooManyRequestsWithoutRetryAfter", 429, ""},
                                           FailCase{"BeyondTheCap", 429, "301"},
                                           FailCase{"Garbage", 503, "soon"},
                                           FailCase{"ServerErrorWithRetryAfter", 500, "1"}),
                         [](const auto& info) { return std::string(info.param.label); });

// A server that never stops asking is waited for a few times, then its answers count.
TEST_F(ServerWaitTest, AServerThatAlwaysAsksToWaitFailsInTheEnd) {
    m_server.Route("/f.bin", Busy(429, "0"));
    EXPECT_EQ(RunWorker("/f.bin"), SLOT_FAILED);
    EXPECT_EQ(m_server.RequestCount("/f.bin"), 8);
    EXPECT_EQ(m_run.slots.texts[0].Snapshot().status, "failed: 429");
}

}  // namespace
