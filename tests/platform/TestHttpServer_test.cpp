// The loopback server itself, spoken to over a raw socket, so that the other tests can trust
// what it sends.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "support/TestHttpServer.h"

namespace {

// Owns one blocking TCP socket for its lifetime. A receive waits as long as the server keeps the
// connection open without sending, so each test must know what ends its answer.
class RawClient {
  public:
    explicit RawClient(int port) : m_fd(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        // The outcome is stored rather than asserted, because GoogleTest's fatal assertions return
        // from the function and cannot be used in a constructor.
        m_connected = connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawClient() { close(m_fd); }
    // A copy would hold the same descriptor and close it a second time.
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return m_connected; }
    // The fatal assertion leaves just this function; the calling test carries on after a failed
    // send.
    void Send(const std::string& text) {
        // MSG_NOSIGNAL turns a send to a closed connection into an error return instead of a
        // SIGPIPE that would end the whole test program. The requests are short, so a single send
        // is expected to take all of the text.
        ASSERT_EQ(send(m_fd, text.data(), text.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(text.size()));
    }
    // Everything until the server closes the connection.
    std::string ReceiveAll() {
        std::string all;
        char buffer[4096];
        ssize_t got;
        // Zero means the server closed and a negative value means an error; both end the loop with
        // what has arrived so far. On a kept connection this would block, hence the "Connection:
        // close" in many requests below.
        while ((got = recv(m_fd, buffer, sizeof buffer, 0)) > 0) {
            all.append(buffer, static_cast<std::size_t>(got));
        }
        return all;
    }
    // Until the received text ends with suffix (or the server closes first).
    std::string ReceiveUntil(std::string_view suffix) {
        std::string all;
        char c;
        // The suffix is tested before the read, so no further byte is waited for once it matches.
        // Reading one byte at a time leaves all that follows the suffix in the socket for the next
        // call.
        while (!all.ends_with(suffix) && recv(m_fd, &c, 1, 0) == 1) {
            all += c;
        }
        return all;
    }

  private:
    int m_fd;
    bool m_connected = false;
};

// Each header in extra must bring its own line end, since the final CRLF added here is the empty
// line that closes the head.
std::string Get(const std::string& target, const std::string& extra = "") {
    return "GET " + target + " HTTP/1.1\r\nHost: x\r\n" + extra + "\r\n";
}

}  // namespace

TEST(TestHttpServer, AnswersRouteAnd404OverOneKeptConnection) {
    TestHttpServer server;
    server.Page("/a", "hello");
    RawClient client(server.port());
    ASSERT_TRUE(client.connected());
    client.Send(Get("/a"));
    // The connection stays open after this answer, so the end has to be recognised by the body's
    // text.
    const std::string first = client.ReceiveUntil("hello");
    EXPECT_NE(first.find("HTTP/1.1 200 OK\r\n"), std::string::npos);
    client.Send(Get("/missing", "Connection: close\r\n"));
    const std::string second = client.ReceiveAll();
    EXPECT_NE(second.find("HTTP/1.1 404"), std::string::npos);
    EXPECT_EQ(server.ConnectionCount(), 1);
    ASSERT_EQ(server.Requests().size(), 2u);
    // The header was sent as "Connection" and is looked up in lower case: the server stores the
    // names of request headers that way.
    EXPECT_EQ(server.Requests()[1].headers.at("connection"), "close");
    EXPECT_EQ(server.RequestCount("/a"), 1);
}

TEST(TestHttpServer, RangeGives206FromOffsetAnd416PastTheEnd) {
    TestHttpServer server;
    server.Page("/f", "0123456789");
    {
        RawClient client(server.port());
        client.Send(Get("/f", "Range: bytes=4-\r\nConnection: close\r\n"));
        const std::string answer = client.ReceiveAll();
        EXPECT_NE(answer.find("HTTP/1.1 206"), std::string::npos);
        EXPECT_NE(answer.find("Content-Range: bytes 4-9/10\r\n"), std::string::npos);
        // The last ten bytes are the four of the empty line plus six of body, offsets 4 to 9, so
        // this also proves that nothing else precedes the partial body.
        EXPECT_EQ(answer.substr(answer.size() - 10), "\r\n\r\n456789");
    }
    RawClient client(server.port());
    // The body has offsets 0 to 9, so 10 is the smallest start that cannot be satisfied.
    client.Send(Get("/f", "Range: bytes=10-\r\nConnection: close\r\n"));
    EXPECT_NE(client.ReceiveAll().find("HTTP/1.1 416"), std::string::npos);
}

TEST(TestHttpServer, CutBodyAnnouncesFullLengthThenCloses) {
    TestHttpServer server;
    TestRoute route;
    route.body = std::string(100, 'x');
    route.cutAfter = 30;
    server.Route("/cut", route);
    RawClient client(server.port());
    // No "Connection: close" is sent: the cut itself must close the connection, or ReceiveAll
    // would not return.
    client.Send(Get("/cut"));
    const std::string answer = client.ReceiveAll();
    EXPECT_NE(answer.find("Content-Length: 100\r\n"), std::string::npos);
    // The 4 skips the empty line after the headers, leaving the body bytes that really came: 30 of
    // the 100 announced.
    EXPECT_EQ(answer.size() - (answer.find("\r\n\r\n") + 4), 30u);
}

TEST(TestHttpServer, HeadSendsHeadersOnly) {
    TestHttpServer server;
    server.Page("/h", "body");
    RawClient client(server.port());
    client.Send("HEAD /h HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    const std::string answer = client.ReceiveAll();
    EXPECT_NE(answer.find("Content-Length: 4\r\n"), std::string::npos);
    // The answer ends with the empty line, so the four bytes counted in Content-Length were not
    // sent.
    EXPECT_EQ(answer.substr(answer.size() - 4), "\r\n\r\n");
}

TEST(TestHttpServer, StopsWhileAnswersHangOrTrickle) {
    // Held by pointer so that the test can destroy the server while both clients are still
    // connected.
    auto server = std::make_unique<TestHttpServer>();
    TestRoute hang;
    hang.hang = true;
    server->Route("/hang", hang);
    TestRoute slow;
    slow.body = std::string(10000, 's');
    slow.chunkSize = 1;
    // 10000 chunks of one byte with a second between them would take hours, so the server cannot
    // have finished this answer when it is destroyed.
    slow.chunkDelayMs = 1000;
    server->Route("/slow", slow);
    RawClient first(server->port());
    RawClient second(server->port());
    first.Send(Get("/hang"));
    second.Send(Get("/slow"));
    // Both requests must have reached the server first; otherwise it could be destroyed before
    // either answer was under way, and the test would show nothing.
    while (server->Requests().size() < 2) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    server.reset();  // must return although both answers are unfinished
    // Returns because the server's end closes the connection, and is empty because the hanging
    // route sent not even a status line.
    EXPECT_TRUE(first.ReceiveAll().empty());
}

TEST(TestHttpServer, ChunkedBodyEndsWithTheLastChunkUnlessCut) {
    TestHttpServer server;
    TestRoute route;
    route.body = "0123456789";
    route.chunked = true;
    route.chunkSize = 4;
    server.Route("/whole", route);
    // The same object is changed after /whole was registered. The full answer expected from /whole
    // below relies on Route having taken its own copy.
    route.cutAfter = 6;
    server.Route("/cut", route);
    RawClient whole(server.port());
    whole.Send(Get("/whole", "Connection: close\r\n"));
    const std::string answer = whole.ReceiveAll();
    EXPECT_NE(answer.find("Transfer-Encoding: chunked\r\n"), std::string::npos);
    EXPECT_EQ(answer.find("Content-Length"), std::string::npos);
    EXPECT_EQ(answer.substr(answer.find("\r\n\r\n") + 4),
              "4\r\n0123\r\n4\r\n4567\r\n2\r\n89\r\n0\r\n\r\n");
    RawClient cut(server.port());
    cut.Send(Get("/cut"));
    const std::string cutAnswer = cut.ReceiveAll();  // the server closes after the cut
    // Six bytes in chunks of four make one chunk of 4 and one of 2. The closing "0" chunk is
    // absent, which is how a client can tell this body from a complete one.
    EXPECT_EQ(cutAnswer.substr(cutAnswer.find("\r\n\r\n") + 4), "4\r\n0123\r\n2\r\n45\r\n");
}

TEST(TestHttpServer, IfRangeWithAnotherValidatorAnswersTheWholeBody) {
    TestHttpServer server;
    TestRoute route;
    route.body = "0123456789";
    route.headers["ETag"] = "\"v2\"";
    server.Route("/f", route);
    struct Case {
        const char* ifRange;
        const char* status;
        const char* body;
    };
    // A matching validator lets the range apply, giving the bytes from offset 4; another one makes
    // the server ignore the range and send all ten bytes with status 200.
    for (const Case& c :
         {Case{"\"v2\"", "HTTP/1.1 206", "456789"}, Case{"\"v1\"", "HTTP/1.1 200", "0123456789"}}) {
        RawClient client(server.port());
        client.Send(Get("/f", std::string("Range: bytes=4-\r\nIf-Range: ") + c.ifRange +
                                  "\r\nConnection: close\r\n"));
        const std::string answer = client.ReceiveAll();
        EXPECT_EQ(answer.substr(0, 12), c.status) << c.ifRange;
        EXPECT_EQ(answer.substr(answer.find("\r\n\r\n") + 4), c.body) << c.ifRange;
    }
}

TEST(TestHttpServer, SequenceAnswersEachRequestInTurnThenRepeatsTheLast) {
    TestHttpServer server;
    TestRoute small;
    small.body = "s";
    TestRoute big;
    big.body = "big";
    server.RouteSequence("/x", {small, big});
    std::vector<std::string> bodies;
    for (int i = 0; i < 3; ++i) {
        // Each request uses a new connection, so the position in the sequence has to belong to the
        // route and not to the connection.
        RawClient client(server.port());
        client.Send(Get("/x", "Connection: close\r\n"));
        const std::string answer = client.ReceiveAll();
        bodies.push_back(answer.substr(answer.find("\r\n\r\n") + 4));
    }
    EXPECT_EQ(bodies, (std::vector<std::string>{"s", "big", "big"}));
}

TEST(TestHttpServer, EndlessBodyKeepsComingWithoutALength) {
    TestHttpServer server;
    TestRoute route;
    route.endless = true;
    route.body = std::string(1000, 'e');
    server.Route("/endless", route);
    RawClient client(server.port());
    client.Send(Get("/endless"));
    // Stops right after the empty line, so the next receive starts at the first byte of the body.
    const std::string head = client.ReceiveUntil("\r\n\r\n");
    EXPECT_EQ(head.find("Content-Length"), std::string::npos);
    // The route's body is 1000 bytes, so 2000 in a row need it to be sent twice. A size of exactly
    // 2000 also shows that nothing, such as a chunk header, stands before or between the copies.
    const std::string body = client.ReceiveUntil(std::string(1000, 'e') + std::string(1000, 'e'));
    EXPECT_EQ(body.size(), 2000u);  // and more would follow
}

TEST(TestHttpServer, DrippedHeadArrivesByteByByte) {
    TestHttpServer server;
    TestRoute route;
    route.body = "x";
    // One millisecond per byte keeps the test short while the head still comes in many small
    // pieces.
    route.headerDripMs = 1;
    server.Route("/drip", route);
    RawClient client(server.port());
    client.Send(Get("/drip", "Connection: close\r\n"));
    const std::string answer = client.ReceiveAll();
    EXPECT_EQ(answer.substr(0, 15), "HTTP/1.1 200 OK");
    EXPECT_EQ(answer.back(), 'x');
}
