// The asynchronous page fetch of a page load, on a job thread and on a thread's transfer loop.
#include <unistd.h>

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "platform/Network.h"
#include "platform/TransferLoop.h"
#include "support/TestHttpServer.h"

namespace {

using Outcome = PageResult::Outcome;

// Where a fetch runs: a job thread, or the transfer loop of the test's own thread, whose
// events the waits below then handle.
enum class Driver { JobThread, ThreadLoop };

// Collects the one result a fetch delivers.
class ResultBox {
  public:
    PageFetch::Callback Callback() {
        return [this](PageResult result) {
            std::lock_guard lock(m_mutex);
            m_result = std::move(result);
            m_thread = QThread::currentThread();
            ++m_calls;
        };
    }
    std::optional<PageResult> Result() {
        std::lock_guard lock(m_mutex);
        return m_result;
    }
    int Calls() {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    QThread* CallingThread() {
        std::lock_guard lock(m_mutex);
        return m_thread;
    }

  private:
    std::mutex m_mutex;
    std::optional<PageResult> m_result;
    QThread* m_thread = nullptr;
    int m_calls = 0;
};

class PageFetchTest : public ::testing::TestWithParam<Driver> {
  protected:
    void SetUp() override {
        if (GetParam() == Driver::ThreadLoop)
            loop = std::make_unique<TransferLoop>();
    }

    std::unique_ptr<PageFetch> Start(const std::string& url, ResultBox& box) {
        return PageFetch::Start(url, box.Callback(), loop.get());
    }

    // Waits until done() holds or the limit has passed; with a loop, handling its events.
    bool WaitUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        QTimer tick;  // the event loop wakes at least this often
        tick.start(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= end)
                return false;
            if (loop)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    PageResult Fetch(const std::string& url) {
        ResultBox box;
        auto fetch = Start(url, box);
        EXPECT_TRUE(fetch);
        EXPECT_TRUE(WaitUntil([&] { return box.Calls() > 0; })) << url;
        return box.Result().value_or(PageResult{});
    }

    TestHttpServer server;
    std::unique_ptr<TransferLoop> loop;
};

TEST_P(PageFetchTest, CompletePageWithFinalUrlAfterRedirect) {
    server.Page("/real.htm", "<html><body>hi</body></html>");
    TestRoute redirect;
    redirect.status = 301;
    redirect.headers["Location"] = "/real.htm";
    server.Route("/old.htm", redirect);
    const PageResult result = Fetch(server.Url("/old.htm"));
    EXPECT_EQ(result.outcome, Outcome::Complete);
    EXPECT_EQ(result.finalUrl, server.Url("/real.htm"));
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.body, "<html><body>hi</body></html>");
    EXPECT_EQ(server.Requests().back().headers.at("user-agent"), "Microsoft Internet Explorer");
}

// A start URL as a user types it, with a blank and a letter beyond ASCII.
TEST_P(PageFetchTest, TypedUrlWithBlanksAndLettersBeyondAsciiLoads) {
    server.Page("/a%20b/%C3%BC.htm", "<p>found</p>");
    const PageResult result = Fetch(server.Url("/a b/\xC3\xBC.htm"));
    EXPECT_EQ(result.outcome, Outcome::Complete);
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.body, "<p>found</p>");
}

TEST_P(PageFetchTest, NotFoundPageIsStillAPage) {
    const PageResult result = Fetch(server.Url("/nothing"));
    EXPECT_EQ(result.outcome, Outcome::Complete);
    EXPECT_EQ(result.status, 404);
}

TEST_P(PageFetchTest, OtherContentTypeStopsAtTheHeaders) {
    TestRoute route;
    route.contentType = "image/jpeg";
    route.body = std::string(4 << 20, 'j');
    route.chunkSize = 1024;
    route.chunkDelayMs = 1000;  // reading this body would take more than an hour
    server.Route("/big.jpg", route);
    const PageResult result = Fetch(server.Url("/big.jpg"));
    EXPECT_EQ(result.outcome, Outcome::NotHtml);
    EXPECT_EQ(result.contentType, "image/jpeg");
    EXPECT_TRUE(result.body.empty());
}

TEST_P(PageFetchTest, XhtmlAndParametersCountAsHtml) {
    TestRoute route;
    route.contentType = "Application/XHTML+XML; charset=utf-8";
    route.body = "<html/>";
    server.Route("/x", route);
    EXPECT_EQ(Fetch(server.Url("/x")).outcome, Outcome::Complete);
}

TEST_P(PageFetchTest, ServerErrorAndRefusedConnectionFail) {
    TestRoute route;
    route.status = 500;
    server.Route("/err", route);
    EXPECT_EQ(Fetch(server.Url("/err")).outcome, Outcome::Failed);
    std::string refused;
    {
        TestHttpServer gone;
        refused = gone.Url("/x");
    }
    EXPECT_EQ(Fetch(refused).outcome, Outcome::Failed);
}

TEST_P(PageFetchTest, BodyIsCutAt32MiB) {
    constexpr std::size_t kLimit = 32u << 20;
    TestRoute route;
    route.body = std::string(kLimit + 100000, 'b');
    route.chunkSize = 1 << 20;
    server.Route("/huge.htm", route);
    const PageResult result = Fetch(server.Url("/huge.htm"));
    EXPECT_EQ(result.outcome, Outcome::Complete);
    EXPECT_EQ(result.body.size(), kLimit);
}

TEST_P(PageFetchTest, GzipAnswerIsDecoded) {
    static const unsigned char kGzip[] = {
        0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x03, 0xb3, 0xc9, 0x28, 0xc9,
        0xcd, 0xb1, 0xb3, 0x49, 0xca, 0x4f, 0xa9, 0xb4, 0x4b, 0xce, 0xcf, 0x2d, 0x28, 0x4a,
        0x2d, 0x2e, 0x4e, 0x4d, 0x51, 0x28, 0x48, 0x4c, 0x4f, 0xb5, 0xd1, 0x07, 0x8b, 0xda,
        0xe8, 0x83, 0x95, 0x00, 0x00, 0x6b, 0xc8, 0xdd, 0xbf, 0x29, 0x00, 0x00, 0x00};
    TestRoute route;
    route.body.assign(reinterpret_cast<const char*>(kGzip), sizeof kGzip);
    route.headers["Content-Encoding"] = "gzip";
    server.Route("/z.htm", route);
    const PageResult result = Fetch(server.Url("/z.htm"));
    EXPECT_EQ(result.outcome, Outcome::Complete);
    EXPECT_EQ(result.body, "<html><body>compressed page</body></html>");
    EXPECT_NE(server.Requests().back().headers.count("accept-encoding"), 0u);
}

TEST_P(PageFetchTest, LocalPathAndFileUrlAreReadFromDisk) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("fetch-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path page = dir / "a page.html";
    std::ofstream(page) << "<html>local</html>";
    const PageResult byPath = Fetch(page.string());
    EXPECT_EQ(byPath.outcome, Outcome::Complete);
    EXPECT_EQ(byPath.body, "<html>local</html>");
    EXPECT_EQ(byPath.finalUrl, page.string());
    const std::string fileUrl = "file://" + (dir / "a%20page.html").string();
    EXPECT_EQ(Fetch(fileUrl).body, "<html>local</html>");
    EXPECT_EQ(Fetch((dir / "missing.html").string()).outcome, Outcome::Failed);
    EXPECT_EQ(Fetch(dir.string()).outcome, Outcome::Failed);
    std::filesystem::remove_all(dir);
}

TEST_P(PageFetchTest, CancelOfAHangingLoadIsPromptAndSilent) {
    TestRoute route;
    route.hang = true;
    server.Route("/hang", route);
    ResultBox box;
    auto fetch = Start(server.Url("/hang"), box);
    ASSERT_TRUE(WaitUntil([&] { return server.RequestCount("/hang") > 0; }));
    fetch->Cancel();
    fetch.reset();
    WaitUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(box.Calls(), 0);
}

TEST_P(PageFetchTest, DestroyingAFetchMidBodyNeverCallsBack) {
    TestRoute route;
    route.body = std::string(100000, 'h');
    route.chunkSize = 100;
    route.chunkDelayMs = 10000;
    server.Route("/slow.htm", route);
    ResultBox box;
    {
        auto fetch = Start(server.Url("/slow.htm"), box);
        ASSERT_TRUE(WaitUntil([&] { return server.RequestCount("/slow.htm") > 0; }));
    }
    WaitUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(box.Calls(), 0);
}

TEST_P(PageFetchTest, FiveFetchesAtOnce) {
    server.Page("/p.htm", "<html>p</html>");
    std::vector<ResultBox> boxes(5);
    std::vector<std::unique_ptr<PageFetch>> fetches;
    for (ResultBox& box : boxes) {
        fetches.push_back(Start(server.Url("/p.htm"), box));
    }
    for (ResultBox& box : boxes) {
        ASSERT_TRUE(WaitUntil([&] { return box.Calls() > 0; }));
        EXPECT_EQ(box.Result()->body, "<html>p</html>");
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, PageFetchTest,
                         ::testing::Values(Driver::JobThread, Driver::ThreadLoop),
                         [](const ::testing::TestParamInfo<Driver>& info) {
                             return info.param == Driver::JobThread ? "OnAJobThread"
                                                                    : "OnTheThreadsLoop";
                         });

}  // namespace
