// The blocking request of the downloads and size checks, against the loopback server.
#include <chrono>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "platform/Internet.h"
#include "platform/Url.h"
#include "support/TestHttpServer.h"

namespace {

std::string Body(std::size_t size) {
    std::string body(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        body[i] = static_cast<char>('a' + i % 26);
    }
    return body;
}

TestRoute File(std::string body) {
    TestRoute route;
    route.contentType = "application/octet-stream";
    route.body = std::move(body);
    return route;
}

// Reads in pieces of 512 as the workers do; the sizes of the pieces are recorded.
std::string ReadAll(InternetRequest& request, std::vector<std::int64_t>* pieces = nullptr) {
    std::string all;
    char buffer[512];
    std::int64_t got;
    while ((got = request.Read(buffer, sizeof buffer)) > 0) {
        all.append(buffer, static_cast<std::size_t>(got));
        if (pieces != nullptr) {
            pieces->push_back(got);
        }
    }
    EXPECT_EQ(got, 0);
    return all;
}

class InternetTest : public ::testing::Test {
  protected:
    void SetUp() override { InitInternet(); }
    TestHttpServer server;
    std::shared_ptr<InternetSession> session = InternetSession::Open();
};

TEST_F(InternetTest, ReadsA600ByteBodyIn512And88) {
    server.Route("/f.bin", File(Body(600)));
    auto request = session->OpenUrl(server.Url("/f.bin"));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->Status(), 200);
    EXPECT_EQ(request->ContentLength(), 600u);
    std::vector<std::int64_t> pieces;
    EXPECT_EQ(ReadAll(*request, &pieces), Body(600));
    EXPECT_EQ(pieces, (std::vector<std::int64_t>{512, 88}));
}

TEST_F(InternetTest, NoContentLengthBodyEndsWithTheConnection) {
    TestRoute route = File(Body(3000));
    route.sendContentLength = false;
    server.Route("/nolen", route);
    auto request = session->OpenUrl(server.Url("/nolen"));
    ASSERT_TRUE(request);
    EXPECT_FALSE(request->ContentLength().has_value());
    EXPECT_EQ(ReadAll(*request), Body(3000));
    EXPECT_FALSE(QueryContentLength(server.Url("/nolen")).has_value());
}

TEST_F(InternetTest, ErrorStatusAndRefusedConnectionGiveNoRequest) {
    EXPECT_FALSE(session->OpenUrl(server.Url("/missing")));
    std::string refused;
    {
        TestHttpServer gone;
        refused = gone.Url("/x");
    }
    EXPECT_FALSE(session->OpenUrl(refused));
    EXPECT_FALSE(QueryContentLength(refused).has_value());
}

TEST_F(InternetTest, FollowsRedirects) {
    server.Route("/final", File("payload"));
    TestRoute redirect;
    redirect.status = 302;
    redirect.headers["Location"] = "/final";
    server.Route("/moved", redirect);
    auto request = session->OpenUrl(server.Url("/moved"));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->ContentLength(), 7u);
    EXPECT_EQ(ReadAll(*request), "payload");
}

TEST_F(InternetTest, SetFilePointerResumesWith206) {
    server.Route("/r", File(Body(2000)));
    auto request = session->OpenUrl(server.Url("/r"));
    ASSERT_TRUE(request);
    ASSERT_TRUE(request->SetFilePointer(1500));
    EXPECT_EQ(ReadAll(*request), Body(2000).substr(1500));
    const auto requests = server.Requests();
    EXPECT_EQ(requests.back().headers.at("range"), "bytes=1500-");
}

TEST_F(InternetTest, SetFilePointerToTheEndLeavesNothingToRead) {
    server.Route("/r", File(Body(700)));
    auto request = session->OpenUrl(server.Url("/r"));
    ASSERT_TRUE(request);
    ASSERT_TRUE(request->SetFilePointer(700));
    char buffer[512];
    EXPECT_EQ(request->Read(buffer, sizeof buffer), 0);
}

TEST_F(InternetTest, RefusedRangeFailsAndReadsFromByteZero) {
    TestRoute route = File(Body(1500));
    route.supportRange = false;
    server.Route("/norange", route);
    auto request = session->OpenUrl(server.Url("/norange"));
    ASSERT_TRUE(request);
    EXPECT_FALSE(request->SetFilePointer(1000));
    EXPECT_EQ(ReadAll(*request), Body(1500));
}

TEST_F(InternetTest, CutShortBodyEndsBeforeTheLength) {
    TestRoute route = File(Body(1000));
    route.cutAfter = 300;
    server.Route("/cut", route);
    auto request = session->OpenUrl(server.Url("/cut"));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->ContentLength(), 1000u);
    EXPECT_EQ(ReadAll(*request), Body(300));
}

TEST_F(InternetTest, CloseFromAnotherThreadUnblocksARead) {
    TestRoute route = File(Body(100000));
    route.chunkSize = 10;
    route.chunkDelayMs = 20000;
    server.Route("/slow", route);
    auto request = session->OpenUrl(server.Url("/slow"));
    ASSERT_TRUE(request);
    auto reader = std::async(std::launch::async, [&] {
        char buffer[512];
        std::int64_t got;
        while ((got = request->Read(buffer, sizeof buffer)) > 0) {
        }
        return got;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    session->Close();  // closes the request as StopAll does through the handle tables
    ASSERT_EQ(reader.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(reader.get(), -1);
    request->Close();  // a second close is harmless
    EXPECT_TRUE(session->IsClosed());
    EXPECT_FALSE(session->OpenUrl(server.Url("/slow")));
}

TEST_F(InternetTest, CloseUnblocksAnOpenWaitingForHeaders) {
    TestRoute route;
    route.hang = true;
    server.Route("/hang", route);
    auto opener =
        std::async(std::launch::async, [&] { return session->OpenUrl(server.Url("/hang")); });
    while (server.RequestCount("/hang") == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    session->Close();
    ASSERT_EQ(opener.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_FALSE(opener.get());
}

TEST_F(InternetTest, SequentialRequestsReuseOneConnection) {
    server.Route("/a", File(Body(600)));
    for (int i = 0; i < 4; ++i) {
        auto attempt = InternetSession::Open();  // each download attempt has its own session
        auto request = attempt->OpenUrl(server.Url("/a"));
        ASSERT_TRUE(request);
        EXPECT_EQ(ReadAll(*request).size(), 600u);
    }
    EXPECT_EQ(QueryContentLength(server.Url("/a")), 600u);
    EXPECT_EQ(server.ConnectionCount(), 1);
}

TEST_F(InternetTest, CredentialsInTheUrlTravelAsBasicAuthAndNoEncodingIsAsked) {
    server.Route("/secret", File("x"));
    auto request = session->OpenUrl("http://me:pw@" + server.HostPort() + "/secret");
    ASSERT_TRUE(request);
    const RecordedRequest recorded = server.Requests().back();
    EXPECT_EQ(recorded.headers.at("authorization"), "Basic bWU6cHc=");  // me:pw
    EXPECT_EQ(recorded.headers.at("user-agent"), "Microsoft Internet Explorer");
    EXPECT_EQ(recorded.headers.count("accept-encoding"), 0u);
}

// A password holding "@", ":", "/" and "#" must not end the authority early: the request goes
// to the project's host, with the whole password.
TEST_F(InternetTest, PasswordWithUrlDelimitersReachesTheRightHostWhole) {
    server.Route("/secret", File("x"));
    const std::string url = InsertCredentials(server.Url("/secret"), "bob", "p@localhost:1/w#x");
    auto request = session->OpenUrl(url);
    ASSERT_TRUE(request);
    const RecordedRequest recorded = server.Requests().back();
    EXPECT_EQ(recorded.target, "/secret");
    EXPECT_EQ(recorded.headers.at("authorization"), "Basic Ym9iOnBAbG9jYWxob3N0OjEvdyN4");
}

TEST_F(InternetTest, ClosingTheSessionClosesItsRequests) {
    server.Route("/a", File(Body(600)));
    auto request = InternetSession::Open()->OpenUrl(server.Url("/a"));  // session gone at once
    ASSERT_TRUE(request);
    char buffer[512];
    EXPECT_EQ(request->Read(buffer, sizeof buffer), -1);
}

TEST_F(InternetTest, ManyWorkersAtOnce) {
    server.Route("/m", File(Body(5000)));
    std::vector<std::future<std::size_t>> workers;
    for (int i = 0; i < 8; ++i) {
        workers.push_back(std::async(std::launch::async, [&] {
            auto attempt = InternetSession::Open();
            auto request = attempt->OpenUrl(server.Url("/m"));
            return request ? ReadAll(*request).size() : 0u;
        }));
    }
    for (auto& worker : workers) {
        EXPECT_EQ(worker.get(), 5000u);
    }
}

}  // namespace
