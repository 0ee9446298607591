// An in-process HTTP/1.1 server on 127.0.0.1 for the tests. Each test declares its paths
// with status, headers, body and behaviour, then checks what was asked for.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct TestRoute {
    int status = 200;
    std::string contentType = "text/html";
    std::string body;
    std::map<std::string, std::string> headers;  // extra headers (e.g. Location)
    bool sendContentLength = true;  // false: no length, the body ends with the connection
    std::int64_t cutAfter = -1;     // >= 0: send only that many body bytes, then close
    bool supportRange = true;       // false: "Range" is ignored and 200 is answered
    int headerDelayMs = 0;          // wait before the status line
    int chunkDelayMs = 0;           // wait before each chunk of chunkSize body bytes
    int chunkSize = 512;
    bool hang = false;             // never answer (until the server stops)
    bool resetConnection = false;  // close the connection without any answer
    bool chunked = false;          // chunked transfer coding; with cutAfter no last chunk is sent
    bool endless = false;          // no length: the body is repeated until the client goes away
    int headerDripMs = 0;          // send the head one byte at a time, waiting this long between
    bool oneWrite = false;         // head and body in one write, so they arrive together
    // "If-Range" is compared with the ETag (else Last-Modified) header; a mismatch answers 200.
    bool honourIfRange = true;
    int headStatus = 0;             // not 0: a HEAD is answered with this status instead
    bool headContentLength = true;  // false: the answer to a HEAD names no Content-Length
    // Not empty ("name=value"): a request whose Cookie header does not hold it gets a 403.
    std::string requiredCookie;
};

struct RecordedRequest {
    std::string method;
    std::string target;                          // as sent: path and query
    std::map<std::string, std::string> headers;  // names in lower case
    std::chrono::steady_clock::time_point at;    // when the request had come in whole
    // When the answer's first byte was about to go out (after any headerDelayMs): a client
    // cannot have its answer before, so [at, answering) lies within the client's request.
    std::chrono::steady_clock::time_point answering;
    std::chrono::steady_clock::time_point ended;  // when the answer was sent or given up
};

// The most of these requests that were in flight at once, each counted from its arrival until
// its answer began (RecordedRequest::answering).
int MostRequestsAtOnce(const std::vector<RecordedRequest>& requests);

class TestHttpServer {
  public:
    TestHttpServer();   // listens on 127.0.0.1, an ephemeral port
    ~TestHttpServer();  // stops, ending hanging answers and open connections
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    // Answers target (path plus query, exact match) with route; unknown paths get 404.
    void Route(const std::string& target, TestRoute route);
    // Answers the k-th request of target with answers[k]; the last one answers every later request.
    void RouteSequence(const std::string& target, std::vector<TestRoute> answers);
    // A 200 text/html page.
    void Page(const std::string& target, std::string html);

    int port() const;
    // "http://127.0.0.1:PORT" + target.
    std::string Url(const std::string& target) const;
    // "127.0.0.1:PORT"
    std::string HostPort() const;

    std::vector<RecordedRequest> Requests() const;
    int RequestCount(const std::string& target) const;
    int ConnectionCount() const;  // TCP connections accepted so far (keep-alive reuse shows here)

  private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
