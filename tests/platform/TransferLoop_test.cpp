// Transfers driven by the event loop of the thread that started them.
#include <QThread>

#include <optional>

#include <gtest/gtest.h>

#include "platform/CurlTransfer.h"
#include "platform/Network.h"
#include "platform/TransferLoop.h"
#include "support/TestHttpServer.h"
#include "support/WaitFor.h"

namespace {

TransferOptions Options(const std::string& url) {
    TransferOptions options;
    options.url = url;
    return options;
}

TEST(TransferLoop, PagesEndOnTheLoopsThreadOneAfterAnotherOverOneConnection) {
    TestHttpServer server;
    server.Page("/p.htm", "<html>p</html>");
    TransferLoop loop;
    for (int i = 0; i < 3; ++i) {
        std::optional<PageResult> result;
        QThread* thread = nullptr;
        auto fetch = PageFetch::Start(
            server.Url("/p.htm"),
            [&](PageResult page) {
                result = std::move(page);
                thread = QThread::currentThread();
            },
            loop);
        ASSERT_TRUE(WaitHandlingEvents([&] { return result.has_value(); }));
        EXPECT_EQ(thread, QThread::currentThread());
        EXPECT_EQ(result->body, "<html>p</html>");
    }
    EXPECT_EQ(server.ConnectionCount(), 1);
}

// A transfer that ends within Add (nothing listens) is still ended from the event loop, so
// its owner is never called back before Add has returned.
TEST(TransferLoop, ATransferThatEndsAtOnceEndsFromTheEventLoop) {
    std::string refused;
    {
        TestHttpServer gone;
        refused = gone.Url("/x");
    }
    TransferLoop loop;
    CurlTransfer transfer(Options(refused), GatheredBody{.maxBytes = 1024, .wanted = nullptr});
    std::optional<CURLcode> ended;
    loop.Add(transfer.Easy(), [&](CURLcode code) { ended = code; });
    EXPECT_FALSE(ended.has_value());
    ASSERT_TRUE(WaitHandlingEvents([&] { return ended.has_value(); }));
    transfer.Ended(*ended);
    EXPECT_TRUE(transfer.Failed());
}

// A body past the limit ends the transfer there, complete; an unwanted body ends it at the
// headers, also complete.
TEST(TransferLoop, GatheredBodiesEndAtTheirLimitOrAtTheHeaders) {
    TestHttpServer server;
    server.Page("/big.htm", std::string(100000, 'b'));
    TransferLoop loop;
    struct Case {
        std::size_t maxBytes;
        bool wanted;
        std::size_t bodyBytes;
    };
    for (const Case& c :
         {Case{1000, true, 1000}, Case{200000, true, 100000}, Case{200000, false, 0}}) {
        CurlTransfer transfer(
            Options(server.Url("/big.htm")),
            GatheredBody{.maxBytes = c.maxBytes, .wanted = [&](const CurlTransfer& t) {
                             return c.wanted && t.Status() == 200;
                         }});
        std::optional<CURLcode> ended;
        loop.Add(
            transfer.Easy(), [&](CURLcode code) { ended = code; },
            [&] { return transfer.Complete(); });
        ASSERT_TRUE(WaitHandlingEvents([&] { return ended.has_value(); }));
        transfer.Ended(*ended);
        EXPECT_FALSE(transfer.Failed()) << c.maxBytes;
        EXPECT_EQ(transfer.Status(), 200);
        EXPECT_EQ(transfer.TakeBody().size(), c.bodyBytes) << c.maxBytes;
    }
}

// A transfer taken out of the loop before its answer is never ended, and the loop goes on
// with the next.
TEST(TransferLoop, ARemovedTransferIsNeverEnded) {
    TestHttpServer server;
    TestRoute hang;
    hang.hang = true;
    server.Route("/hang", hang);
    server.Page("/p.htm", "<html>p</html>");
    TransferLoop loop;
    int hangEnded = 0;
    {
        CurlTransfer transfer(Options(server.Url("/hang")),
                              GatheredBody{.maxBytes = 1024, .wanted = nullptr});
        loop.Add(transfer.Easy(), [&](CURLcode) { ++hangEnded; });
        ASSERT_TRUE(WaitHandlingEvents([&] { return server.RequestCount("/hang") > 0; }));
        loop.Remove(transfer.Easy());
    }
    CurlTransfer next(Options(server.Url("/p.htm")),
                      GatheredBody{.maxBytes = 1024, .wanted = nullptr});
    std::optional<CURLcode> ended;
    loop.Add(next.Easy(), [&](CURLcode code) { ended = code; });
    ASSERT_TRUE(WaitHandlingEvents([&] { return ended.has_value(); }));
    EXPECT_EQ(*ended, CURLE_OK);
    EXPECT_EQ(next.TakeBody(), "<html>p</html>");
    EXPECT_EQ(hangEnded, 0);
}

}  // namespace
