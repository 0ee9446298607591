// The blocking request of the downloads and size checks, against the loopback server.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "platform/Network.h"
#include "platform/TransferLoop.h"
#include "platform/Url.h"
#include "support/TestHttpServer.h"
#include "support/WaitFor.h"

namespace {

// The stall limits of downloads and size checks shrink to one second.
const bool kScaledTimers = [] { return setenv("FENNWICK_TIMER_SCALE", "0.01", 1) == 0; }();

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
std::string ReadAll(HttpRequest& request, std::vector<std::int64_t>* pieces = nullptr) {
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

// Reads to the end; the bytes and the last read's result (0 at the end, -1 on a failure).
std::pair<std::string, std::int64_t> ReadToTheEnd(HttpRequest& request) {
    std::string all;
    char buffer[512];
    std::int64_t got;
    while ((got = request.Read(buffer, sizeof buffer)) > 0) {
        all.append(buffer, static_cast<std::size_t>(got));
    }
    return {all, got};
}

class NetworkTest : public ::testing::Test {
  protected:
    void SetUp() override { InitNetwork(); }
    TestHttpServer server;
    std::shared_ptr<HttpSession> session = HttpSession::Open();
};

TEST_F(NetworkTest, ReadsA600ByteBodyIn512And88) {
    server.Route("/f.bin", File(Body(600)));
    auto request = session->OpenUrl(server.Url("/f.bin"));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->Status(), 200);
    EXPECT_EQ(request->ContentLength(), 600u);
    std::vector<std::int64_t> pieces;
    EXPECT_EQ(ReadAll(*request, &pieces), Body(600));
    EXPECT_EQ(pieces, (std::vector<std::int64_t>{512, 88}));
}

// A body many times the bytes a transfer holds for its reader, read in pieces of uneven
// sizes by a reader that falls behind, so that the transfer pauses and goes on again many
// times: every byte arrives once and in order. Each 8-byte group names
// its own offset, so a lost, repeated or moved piece shows where it happened.
TEST_F(NetworkTest, ALargeBodyReadSlowlyInUnevenPiecesArrivesWhole) {
    std::string body;
    for (std::size_t offset = 0; body.size() < 1200000; offset += 8) {
        char group[16];
        std::snprintf(group, sizeof group, "%07zx\n", offset);
        body.append(group, 8);
    }
    server.Route("/large.bin", File(body));
    auto request = session->OpenUrl(server.Url("/large.bin"));
    ASSERT_TRUE(request);
    std::string all;
    std::vector<char> buffer(40000);
    const std::size_t sizes[] = {1, 511, 4096, 7001, 16384, 40000, 333};
    for (std::size_t turn = 0;; ++turn) {
        const std::int64_t got = request->Read(buffer.data(), sizes[turn % std::size(sizes)]);
        ASSERT_GE(got, 0);
        if (got == 0)
            break;
        all.append(buffer.data(), static_cast<std::size_t>(got));
        if (turn % 16 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(all.size(), body.size());
    for (std::size_t at = 0; at < body.size(); at += 8)
        ASSERT_EQ(all.compare(at, 8, body, at, 8), 0) << "at offset " << at;
}

TEST_F(NetworkTest, NoContentLengthBodyEndsWithTheConnection) {
    TestRoute route = File(Body(3000));
    route.sendContentLength = false;
    server.Route("/nolen", route);
    auto request = session->OpenUrl(server.Url("/nolen"));
    ASSERT_TRUE(request);
    EXPECT_FALSE(request->ContentLength().has_value());
    EXPECT_EQ(ReadAll(*request), Body(3000));
    EXPECT_FALSE(QueryContentLength(server.Url("/nolen")).has_value());
}

TEST_F(NetworkTest, ErrorStatusAndRefusedConnectionGiveNoRequest) {
    EXPECT_FALSE(session->OpenUrl(server.Url("/missing")));
    std::string refused;
    {
        TestHttpServer gone;
        refused = gone.Url("/x");
    }
    EXPECT_FALSE(session->OpenUrl(refused));
    EXPECT_FALSE(QueryContentLength(refused).has_value());
}

TEST_F(NetworkTest, FollowsRedirects) {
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

TEST_F(NetworkTest, RestartAtResumesWith206) {
    server.Route("/r", File(Body(2000)));
    auto request = session->OpenUrl(server.Url("/r"));
    ASSERT_TRUE(request);
    ASSERT_TRUE(request->RestartAt(1500));
    EXPECT_EQ(ReadAll(*request), Body(2000).substr(1500));
    const auto requests = server.Requests();
    EXPECT_EQ(requests.back().headers.at("range"), "bytes=1500-");
}

TEST_F(NetworkTest, RestartAtToTheEndLeavesNothingToRead) {
    server.Route("/r", File(Body(700)));
    auto request = session->OpenUrl(server.Url("/r"));
    ASSERT_TRUE(request);
    ASSERT_TRUE(request->RestartAt(700));
    char buffer[512];
    EXPECT_EQ(request->Read(buffer, sizeof buffer), 0);
}

TEST_F(NetworkTest, RestartAtAsksForTheVersionInHand) {
    TestRoute route = File(Body(2000));
    route.headers["ETag"] = "\"v1\"";
    server.Route("/r", route);
    auto request = session->OpenUrl(server.Url("/r"));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->Validator(), "\"v1\"");
    ASSERT_TRUE(request->RestartAt(1500));
    EXPECT_EQ(ReadAll(*request), Body(2000).substr(1500));
    EXPECT_EQ(server.Requests().back().headers.at("if-range"), "\"v1\"");
}

TEST_F(NetworkTest, WeakTagGivesWayToLastModified) {
    TestRoute route = File(Body(100));
    route.headers["ETag"] = "W/\"weak\"";
    route.headers["Last-Modified"] = "Tue, 01 Oct 2024 10:00:00 GMT";
    server.Route("/w", route);
    auto request = session->OpenUrl(server.Url("/w"));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->Validator(), "Tue, 01 Oct 2024 10:00:00 GMT");
}

// Without Last-Modified a weak tag is all that tells versions apart: it is the validator,
// never sent as If-Range, and a ranged answer naming another weak tag does not fit.
TEST_F(NetworkTest, WeakTagAloneTellsVersionsApartWithoutIfRange) {
    TestRoute whole = File(Body(2000));
    whole.headers["ETag"] = "W/\"a\"";
    TestRoute changed = File(std::string(2000, 'n'));
    changed.headers["ETag"] = "W/\"b\"";
    server.RouteSequence("/w", {whole, changed});
    auto request = session->OpenUrl(server.Url("/w"));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->Validator(), "W/\"a\"");
    EXPECT_FALSE(request->RestartAt(1500));  // the 206 of "b" does not fit
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].headers.at("range"), "bytes=1500-");
    EXPECT_EQ(requests[1].headers.count("if-range"), 0u);
    EXPECT_EQ(request->Validator(), "W/\"b\"");
    EXPECT_EQ(ReadAll(*request), std::string(2000, 'n'));
}

// The ranged answer is checked whole: start, end, total and version. On any mismatch the
// reads come from the whole resource, from byte 0.
TEST_F(NetworkTest, RangedAnswerThatDoesNotFitStartsAgainFromByteZero) {
    struct Case {
        const char* label;
        int status;
        const char* contentRange;
        const char* etag;
    };
    const Case cases[] = {
        {"OtherStart", 206, "bytes 1000-1999/2000", "\"v1\""},
        {"GrownTotal", 206, "bytes 1500-2999/3000", "\"v1\""},
        {"UnknownTotal", 206, "bytes 1500-1999/*", "\"v1\""},
        {"OtherVersion", 206, "bytes 1500-1999/2000", "\"v2\""},
        {"NoContentRange", 206, "", "\"v1\""},
    };
    for (const Case& c : cases) {
        const std::string target = std::string("/") + c.label;
        TestRoute whole = File(Body(2000));
        whole.headers["ETag"] = "\"v1\"";
        TestRoute ranged = File(Body(500));
        ranged.status = c.status;
        ranged.supportRange = false;
        ranged.headers["ETag"] = c.etag;
        if (*c.contentRange != '\0') {
            ranged.headers["Content-Range"] = c.contentRange;
        }
        server.RouteSequence(target, {whole, ranged, whole});
        auto request = session->OpenUrl(server.Url(target));
        ASSERT_TRUE(request) << c.label;
        EXPECT_FALSE(request->RestartAt(1500)) << c.label;
        EXPECT_TRUE(request->Delivers()) << c.label;
        EXPECT_EQ(ReadAll(*request), Body(2000)) << c.label;
        EXPECT_EQ(server.RequestCount(target), 3) << c.label;
    }
}

TEST_F(NetworkTest, ChangedResourceAnswersTheNewVersionWhole) {
    TestRoute first = File(Body(2000));
    first.headers["ETag"] = "\"v1\"";
    TestRoute changed = File(std::string(3000, 'n'));
    changed.headers["ETag"] = "\"v2\"";
    server.RouteSequence("/c", {first, changed});
    auto request = session->OpenUrl(server.Url("/c"));
    ASSERT_TRUE(request);
    EXPECT_FALSE(request->RestartAt(1500));  // If-Range "v1" no longer matches: a 200
    EXPECT_EQ(request->ContentLength(), 3000u);
    EXPECT_EQ(request->Validator(), "\"v2\"");
    EXPECT_EQ(ReadAll(*request), std::string(3000, 'n'));
    EXPECT_EQ(server.RequestCount("/c"), 2);
}

TEST_F(NetworkTest, FailedMoveWithoutAWholeAnswerDeliversNothing) {
    TestRoute whole = File(Body(2000));
    TestRoute busy = File("busy");
    busy.status = 503;
    server.RouteSequence("/b", {whole, busy});
    auto request = session->OpenUrl(server.Url("/b"));
    ASSERT_TRUE(request);
    EXPECT_FALSE(request->RestartAt(1500));
    EXPECT_FALSE(request->Delivers());
    char buffer[512];
    EXPECT_EQ(request->Read(buffer, sizeof buffer), -1);
}

// A tarpit that drips its head would answer a length in the end; the size check's time
// limit gives up first.
TEST_F(NetworkTest, SizeCheckGivesUpOnADrippingHead) {
    TestRoute route = File(Body(100));
    route.headerDripMs = 300;
    server.Route("/tarpit", route);
    EXPECT_FALSE(QueryContentLength(server.Url("/tarpit")).has_value());
}

// 4 bytes a second would bring the whole body in the end; the low-speed limit ends it.
TEST_F(NetworkTest, DrippingDownloadFailsInsteadOfCompleting) {
    TestRoute route = File(Body(400));
    route.chunkSize = 4;
    route.chunkDelayMs = 1000;
    server.Route("/drip", route);
    auto request = session->OpenUrl(server.Url("/drip"));
    ASSERT_TRUE(request);
    const auto [bytes, last] = ReadToTheEnd(*request);
    EXPECT_EQ(last, -1);
    EXPECT_LT(bytes.size(), 400u);
}

TEST_F(NetworkTest, DownloadGivesUpOnAServerThatNeverAnswers) {
    TestRoute route;
    route.hang = true;
    server.Route("/hang", route);
    EXPECT_FALSE(session->OpenUrl(server.Url("/hang")));
}

TEST_F(NetworkTest, RefusedRangeFailsAndReadsFromByteZero) {
    TestRoute route = File(Body(1500));
    route.supportRange = false;
    server.Route("/norange", route);
    auto request = session->OpenUrl(server.Url("/norange"));
    ASSERT_TRUE(request);
    EXPECT_FALSE(request->RestartAt(1000));
    EXPECT_EQ(ReadAll(*request), Body(1500));
}

struct EndCase {
    const char* label;
    bool chunked;
    bool sendContentLength;
    std::int64_t cutAfter;
    std::size_t bytes;  // what arrives
    std::int64_t last;  // the last read
};

class BodyEndTest : public NetworkTest, public ::testing::WithParamInterface<EndCase> {};

// A body that ends before its announced end is an error that the reads report, after the
// bytes that came; a body with no announced end ends cleanly with the connection.
TEST_P(BodyEndTest, CutBodiesFailTheLastRead) {
    const EndCase& c = GetParam();
    TestRoute route = File(Body(1000));
    route.chunked = c.chunked;
    route.sendContentLength = c.sendContentLength;
    route.cutAfter = c.cutAfter;
    route.chunkSize = 100;
    server.Route("/f", route);
    auto request = session->OpenUrl(server.Url("/f"));
    ASSERT_TRUE(request);
    const auto [bytes, last] = ReadToTheEnd(*request);
    EXPECT_EQ(bytes, Body(c.bytes));
    EXPECT_EQ(last, c.last);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BodyEndTest,
    ::testing::Values(EndCase{"LengthWhole", false, true, -1, 1000, 0},
                      EndCase{"LengthCut", false, true, 300, 300, -1},
                      EndCase{"ChunkedWhole", true, false, -1, 1000, 0},
                      EndCase{"ChunkedCutBeforeTheLastChunk", true, false, 300, 300, -1},
                      EndCase{"NoLengthEndsWithTheConnection", false, false, -1, 1000, 0}),
    [](const auto& info) { return std::string(info.param.label); });

// Only a 200 carries the resource; the answer's body never reaches a caller.
TEST_F(NetworkTest, AnswersWithoutTheFileGiveNoRequest) {
    struct Case {
        const char* target;
        int status;
    };
    const Case cases[] = {{"/no-content", 204}, {"/not-modified", 304}, {"/found", 302},
                          {"/partial", 206},    {"/missing", 404},      {"/busy", 503}};
    for (const Case& c : cases) {
        TestRoute route = File("<html>not the file</html>");
        route.status = c.status;
        if (c.status == 206) {
            route.headers["Content-Range"] = "bytes 0-24/100";
        }
        server.Route(c.target, route);
        EXPECT_FALSE(session->OpenUrl(server.Url(c.target))) << c.target;
        EXPECT_FALSE(QueryContentLength(server.Url(c.target)).has_value()) << c.target;
    }
}

TEST_F(NetworkTest, CloseFromAnotherThreadUnblocksARead) {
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

TEST_F(NetworkTest, CloseUnblocksAnOpenWaitingForHeaders) {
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

TEST_F(NetworkTest, SequentialRequestsReuseOneConnection) {
    server.Route("/a", File(Body(600)));
    for (int i = 0; i < 4; ++i) {
        auto attempt = HttpSession::Open();  // each download attempt has its own session
        auto request = attempt->OpenUrl(server.Url("/a"));
        ASSERT_TRUE(request);
        EXPECT_EQ(ReadAll(*request).size(), 600u);
    }
    EXPECT_EQ(QueryContentLength(server.Url("/a")), 600u);
    EXPECT_EQ(server.ConnectionCount(), 1);
}

TEST_F(NetworkTest, CredentialsInTheUrlTravelAsBasicAuthAndNoEncodingIsAsked) {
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
TEST_F(NetworkTest, PasswordWithUrlDelimitersReachesTheRightHostWhole) {
    server.Route("/secret", File("x"));
    const std::string url = InsertCredentials(server.Url("/secret"), "bob", "p@localhost:1/w#x");
    auto request = session->OpenUrl(url);
    ASSERT_TRUE(request);
    const RecordedRequest recorded = server.Requests().back();
    EXPECT_EQ(recorded.target, "/secret");
    EXPECT_EQ(recorded.headers.at("authorization"), "Basic Ym9iOnBAbG9jYWxob3N0OjEvdyN4");
}

TEST_F(NetworkTest, ClosingTheSessionClosesItsRequests) {
    server.Route("/a", File(Body(600)));
    auto request = HttpSession::Open()->OpenUrl(server.Url("/a"));  // session gone at once
    ASSERT_TRUE(request);
    char buffer[512];
    EXPECT_EQ(request->Read(buffer, sizeof buffer), -1);
}

TEST_F(NetworkTest, ManyWorkersAtOnce) {
    server.Route("/m", File(Body(5000)));
    std::vector<std::future<std::size_t>> workers;
    for (int i = 0; i < 8; ++i) {
        workers.push_back(std::async(std::launch::async, [&] {
            auto attempt = HttpSession::Open();
            auto request = attempt->OpenUrl(server.Url("/m"));
            return request ? ReadAll(*request).size() : 0u;
        }));
    }
    for (auto& worker : workers) {
        EXPECT_EQ(worker.get(), 5000u);
    }
}

}  // namespace

namespace {

// The page load keeps what a cut page brought: its links are walked, as a browser shows
// what came. Only downloads treat a cut body as a failure.
TEST(PageFetchOfACutPage, IsWalkedAsFarAsItCame) {
    TestHttpServer server;
    const std::string page = "<html><body><a href='/a.htm'>a</a>" + std::string(2000, ' ');
    for (const bool chunked : {false, true}) {
        TestRoute route;
        route.body = page;
        route.chunked = chunked;
        route.cutAfter = 1000;
        server.Route("/cut.htm", route);
        TransferLoop loop;
        std::optional<PageResult> result;
        auto fetch = PageFetch::Start(
            server.Url("/cut.htm"), [&](PageResult r) { result = std::move(r); }, loop);
        ASSERT_TRUE(WaitHandlingEvents([&] { return result.has_value(); }));
        const PageResult loaded = *result;
        EXPECT_EQ(loaded.outcome, PageResult::Outcome::Complete) << chunked;
        EXPECT_EQ(loaded.body, page.substr(0, 1000)) << chunked;
    }
}

}  // namespace
