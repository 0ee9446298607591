// The asynchronous page fetch of a page load.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "platform/Network.h"
#include "platform/TransferLoop.h"
#include "support/TestHttpServer.h"
#include "support/WaitFor.h"

namespace {

using Outcome = PageResult::Outcome;

// Collects the one result a fetch delivers.
class ResultBox {
  public:
    // The callback keeps a bare pointer to this box, so the box has to outlive the fetch. The
    // tests declare the box first and the fetch after it, because locals are destroyed in reverse
    // order.
    PageFetch::Callback Callback() {
        return [this](PageResult result) {
            // Result and count change under one lock, so a reader who sees Calls() above 0 also
            // finds the result stored.
            std::lock_guard lock(m_mutex);
            m_result = std::move(result);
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

  private:
    std::mutex m_mutex;
    std::optional<PageResult> m_result;
    int m_calls = 0;
};

// The fetches run on the test's thread, whose events the waits handle.
class PageFetchTest : public ::testing::Test {
  protected:
    std::unique_ptr<PageFetch> Start(const std::string& url, ResultBox& box) {
        return PageFetch::Start(url, box.Callback(), loop);
    }

    // Runs one load to its end: events are handled until the callback has counted a call. If the
    // wait gives up, the default PageResult is returned, so the caller's own checks still run.
    // EXPECT is used because ASSERT cannot return from a function with a value.
    PageResult Fetch(const std::string& url) {
        ResultBox box;
        auto fetch = Start(url, box);
        EXPECT_TRUE(fetch);
        EXPECT_TRUE(WaitHandlingEvents([&] { return box.Calls() > 0; })) << url;
        return box.Result().value_or(PageResult{});
    }

    // GoogleTest builds a new fixture for each test, so request and connection counts start
    // afresh. Fetches started by one test share this server and loop.
    TestHttpServer server;
    TransferLoop loop;
};

TEST_F(PageFetchTest, CompletePageWithFinalUrlAfterRedirect) {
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
    // The last request is the one that followed the redirect. A missing header makes at() throw,
    // which fails the test.
    EXPECT_EQ(server.Requests().back().headers.at("user-agent"), "Microsoft Internet Explorer");
}

// A start URL as a user types it, with a blank and a letter beyond ASCII.
TEST_F(PageFetchTest, TypedUrlWithBlanksAndLettersBeyondAsciiLoads) {
    // The route is registered in escaped form: the blank as %20, the letter's two UTF-8 bytes C3
    // BC as %C3%BC. An unescaped request would miss it and not give status 200.
    server.Page("/a%20b/%C3%BC.htm", "<p>found</p>");
    const PageResult result = Fetch(server.Url("/a b/\xC3\xBC.htm"));
    EXPECT_EQ(result.outcome, Outcome::Complete);
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.body, "<p>found</p>");
}

// A 404 answer is delivered as Complete with its status, while the 500 of a later test gives
// Failed.
TEST_F(PageFetchTest, NotFoundPageIsStillAPage) {
    const PageResult result = Fetch(server.Url("/nothing"));
    EXPECT_EQ(result.outcome, Outcome::Complete);
    EXPECT_EQ(result.status, 404);
}

TEST_F(PageFetchTest, OtherContentTypeStopsAtTheHeaders) {
    TestRoute route;
    route.contentType = "image/jpeg";
    // 4 MiB in chunks of 1024 bytes makes 4096 chunks, at one second each about 68 minutes. The
    // wait can only succeed if the fetch ends without the body.
    route.body = std::string(4 << 20, 'j');
    route.chunkSize = 1024;
    route.chunkDelayMs = 1000;  // reading this body would take more than an hour
    server.Route("/big.jpg", route);
    const PageResult result = Fetch(server.Url("/big.jpg"));
    EXPECT_EQ(result.outcome, Outcome::NotHtml);
    EXPECT_EQ(result.contentType, "image/jpeg");
    EXPECT_TRUE(result.body.empty());
}

// The body of a short answer that is no page comes with its headers (here in one write): it
// is read, so the connection carries the next page.
TEST_F(PageFetchTest, AShortAnswerThatIsNoPageKeepsItsConnection) {
    TestRoute picture;
    picture.contentType = "image/png";
    picture.body = std::string(300, 'p');
    picture.oneWrite = true;
    server.Route("/a.png", picture);
    server.Page("/p.htm", "<html>p</html>");
    EXPECT_EQ(Fetch(server.Url("/a.png")).outcome, Outcome::NotHtml);
    EXPECT_EQ(Fetch(server.Url("/p.htm")).body, "<html>p</html>");
    // Each Fetch creates and destroys its own PageFetch, so a count of 1 means that the connection
    // outlived the first one.
    EXPECT_EQ(server.ConnectionCount(), 1);
}

TEST_F(PageFetchTest, XhtmlAndParametersCountAsHtml) {
    TestRoute route;
    // The odd capitals and the charset parameter check that the type is compared without case and
    // without its parameters.
    route.contentType = "Application/XHTML+XML; charset=utf-8";
    route.body = "<html/>";
    server.Route("/x", route);
    EXPECT_EQ(Fetch(server.Url("/x")).outcome, Outcome::Complete);
}

TEST_F(PageFetchTest, ServerErrorAndRefusedConnectionFail) {
    TestRoute route;
    route.status = 500;
    server.Route("/err", route);
    EXPECT_EQ(Fetch(server.Url("/err")).outcome, Outcome::Failed);
    std::string refused;
    {
        // This server lives only to the end of the block. Its URL is kept, and nothing listens
        // there when the fetch starts.
        TestHttpServer gone;
        refused = gone.Url("/x");
    }
    EXPECT_EQ(Fetch(refused).outcome, Outcome::Failed);
}

TEST_F(PageFetchTest, BodyIsCutAt32MiB) {
    // 32u << 20 is 33554432 bytes, and the body is 100000 bytes longer. The cut page still counts
    // as Complete, with exactly the limit kept.
    constexpr std::size_t kLimit = 32u << 20;
    TestRoute route;
    route.body = std::string(kLimit + 100000, 'b');
    route.chunkSize = 1 << 20;
    server.Route("/huge.htm", route);
    const PageResult result = Fetch(server.Url("/huge.htm"));
    EXPECT_EQ(result.outcome, Outcome::Complete);
    EXPECT_EQ(result.body.size(), kLimit);
}

TEST_F(PageFetchTest, GzipAnswerIsDecoded) {
    static const unsigned char kGzip[] = {
        0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x03, 0xb3, 0xc9, 0x28, 0xc9,
        0xcd, 0xb1, 0xb3, 0x49, 0xca, 0x4f, 0xa9, 0xb4, 0x4b, 0xce, 0xcf, 0x2d, 0x28, 0x4a,
        0x2d, 0x2e, 0x4e, 0x4d, 0x51, 0x28, 0x48, 0x4c, 0x4f, 0xb5, 0xd1, 0x07, 0x8b, 0xda,
        0xe8, 0x83, 0x95, 0x00, 0x00, 0x6b, 0xc8, 0xdd, 0xbf, 0x29, 0x00, 0x00, 0x00};
    TestRoute route;
    // The length is given explicitly because the data holds zero bytes, and a C string would end
    // at the first of them.
    route.body.assign(reinterpret_cast<const char*>(kGzip), sizeof kGzip);
    route.headers["Content-Encoding"] = "gzip";
    server.Route("/z.htm", route);
    const PageResult result = Fetch(server.Url("/z.htm"));
    EXPECT_EQ(result.outcome, Outcome::Complete);
    EXPECT_EQ(result.body, "<html><body>compressed page</body></html>");
    EXPECT_NE(server.Requests().back().headers.count("accept-encoding"), 0u);
}

TEST_F(PageFetchTest, LocalPathAndFileUrlAreReadFromDisk) {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's directory.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("fetch-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path page = dir / "a page.html";
    // The temporary stream is destroyed at the end of this statement, so the file is written and
    // closed before the fetch reads it.
    std::ofstream(page) << "<html>local</html>";
    const PageResult byPath = Fetch(page.string());
    EXPECT_EQ(byPath.outcome, Outcome::Complete);
    EXPECT_EQ(byPath.body, "<html>local</html>");
    EXPECT_EQ(byPath.finalUrl, page.string());
    // A file URL has its blank escaped as %20 and must be decoded to find the file, while the
    // plain path above carries the blank itself.
    const std::string fileUrl = "file://" + (dir / "a%20page.html").string();
    EXPECT_EQ(Fetch(fileUrl).body, "<html>local</html>");
    EXPECT_EQ(Fetch((dir / "missing.html").string()).outcome, Outcome::Failed);
    EXPECT_EQ(Fetch(dir.string()).outcome, Outcome::Failed);
    std::filesystem::remove_all(dir);
}

TEST_F(PageFetchTest, CancelOfAHangingLoadIsPromptAndSilent) {
    TestRoute route;
    route.hang = true;
    server.Route("/hang", route);
    ResultBox box;
    auto fetch = Start(server.Url("/hang"), box);
    // Waiting until the server has the request makes Cancel meet a load under way, not one still
    // to be sent.
    ASSERT_TRUE(WaitHandlingEvents([&] { return server.RequestCount("/hang") > 0; }));
    fetch->Cancel();
    fetch.reset();
    // The condition never holds, so this handles events for 50 ms. A callback still queued would
    // run in that time and be counted.
    WaitHandlingEvents([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(box.Calls(), 0);
}

TEST_F(PageFetchTest, DestroyingAFetchMidBodyNeverCallsBack) {
    TestRoute route;
    route.body = std::string(100000, 'h');
    route.chunkSize = 100;
    // 1000 chunks of 100 bytes, ten seconds apart, keep the body far from complete when the fetch
    // goes out of scope. Here the destructor alone has to stop it, without Cancel.
    route.chunkDelayMs = 10000;
    server.Route("/slow.htm", route);
    ResultBox box;
    {
        auto fetch = Start(server.Url("/slow.htm"), box);
        ASSERT_TRUE(WaitHandlingEvents([&] { return server.RequestCount("/slow.htm") > 0; }));
    }
    WaitHandlingEvents([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(box.Calls(), 0);
}

TEST_F(PageFetchTest, FiveFetchesAtOnce) {
    server.Page("/p.htm", "<html>p</html>");
    // The vector gets its full size at once and never grows. A box holds a mutex and cannot be
    // moved, and the callbacks point at the boxes.
    std::vector<ResultBox> boxes(5);
    std::vector<std::unique_ptr<PageFetch>> fetches;
    for (ResultBox& box : boxes) {
        fetches.push_back(Start(server.Url("/p.htm"), box));
    }
    // Waiting for one box also handles the events of the other fetches, so the order in which they
    // finish does not matter.
    for (ResultBox& box : boxes) {
        ASSERT_TRUE(WaitHandlingEvents([&] { return box.Calls() > 0; }));
        EXPECT_EQ(box.Result()->body, "<html>p</html>");
    }
}

}  // namespace
