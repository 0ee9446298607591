// The loopback test server: one thread accepts, one thread per connection answers requests
// in turn (HTTP/1.1 keep-alive). Stopping wakes every wait and shuts every socket down, then
// joins all threads.
#include "support/TestHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>

#include "support/TestHttpRequest.h"

namespace {

// Codes without an entry get a placeholder phrase; a test can still use them, because clients go
// by the number.
std::string ReasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 204:
            return "No Content";
        case 206:
            return "Partial Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 303:
            return "See Other";
        case 304:
            return "Not Modified";
        case 307:
            return "Temporary Redirect";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 416:
            return "Range Not Satisfiable";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

// Scans instead of using find, because a test may write a route's header names in any case while
// the map's own order is case-sensitive.
bool HasHeader(const std::map<std::string, std::string>& headers, std::string_view name) {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& entry) { return EqualsIgnoringCase(entry.first, name); });
}

std::optional<std::string> HeaderValue(const std::map<std::string, std::string>& headers,
                                       std::string_view name) {
    for (const auto& [key, value] : headers) {
        if (EqualsIgnoringCase(key, name)) {
            return value;
        }
    }
    return std::nullopt;
}

// A Range is applied unless an If-Range names another version than the route's validator.
bool RangeApplies(const ParsedRequest& request, const TestRoute& route) {
    auto ifRange = request.headers.find("if-range");
    if (ifRange == request.headers.end() || !route.honourIfRange) {
        return true;
    }
    // The ETag is preferred and Last-Modified is only the fallback, so a route with both is
    // compared by its ETag alone.
    std::optional<std::string> validator = HeaderValue(route.headers, "etag");
    if (!validator) {
        validator = HeaderValue(route.headers, "last-modified");
    }
    // An exact comparison, quotes included. A route with neither header has an empty validator,
    // which equals no string, so the range is not applied and the whole body is sent.
    return validator == ifRange->second;
}

// The size line is hexadecimal: "hello" becomes "5\r\nhello\r\n", and 16 bytes are announced as
// 10. An empty piece would read as the last chunk, so callers pass at least one byte.
std::string ChunkOf(std::string_view bytes) {
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", bytes.size());
    return size + std::string(bytes) + "\r\n";
}

// What one request is answered with, once the route and the Range header are applied.
struct Answer {
    int status = 200;
    // Status line and headers, including the blank line that ends them.
    std::string head;
    // A view into the route's body, so the route must outlive the Answer.
    std::string_view body;  // the bytes to send (after a range and a cut)
    bool closeAfter = false;
};

}  // namespace

// The state shared by the accept thread, the connection threads and the test's own thread. The
// descriptors and the port are set before the accept thread starts and need no lock; the members
// from routes to connectionThreads are changed under the mutex.
struct TestHttpServer::Impl {
    int listenFd = -1;
    int wakeFd = -1;
    int port = 0;
    std::thread acceptThread;

    mutable std::mutex mutex;
    std::condition_variable stopSignal;
    // Set once by Stop under the mutex and never cleared; the condition for both kinds of wait on
    // stopSignal.
    bool stopping = false;
    std::map<std::string, std::vector<TestRoute>> routes;
    std::map<std::string, std::size_t> answered;  // requests of each target answered so far
    std::vector<RecordedRequest> requests;
    // Sockets that Stop must shut down; each connection thread takes its own out just before
    // closing it.
    std::set<int> openSockets;
    std::vector<std::thread> connectionThreads;
    // Atomic because ConnectionCount reads it without taking the mutex.
    std::atomic<int> connectionCount{0};

    void Listen();
    void AcceptLoop();
    void Serve(int fd);
    bool AnswerOne(int fd, std::string& pending);
    bool AnswerRequest(int fd, const ParsedRequest& request,
                       const std::function<void()>& answering);
    void Stop();

    // Waits ms milliseconds; false when the server stops meanwhile.
    bool Sleep(int ms) {
        std::unique_lock lock(mutex);
        // wait_for returns the predicate's value, true when stopping, hence the negation. The
        // mutex is released during the wait, so other connections go on.
        return !stopSignal.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stopping; });
    }
    void WaitForStop() {
        std::unique_lock lock(mutex);
        stopSignal.wait(lock, [&] { return stopping; });
    }
    // The route that answers this request of target (see RouteSequence).
    std::optional<TestRoute> FindRoute(const std::string& target) {
        std::lock_guard lock(mutex);
        auto it = routes.find(target);
        if (it == routes.end() || it->second.empty()) {
            return std::nullopt;
        }
        // Counts and picks under one lock, so two connections never get the same k. With two
        // answers, k runs 0, 1, 2 and picks entries 0, 1, 1. The route is returned as a copy, so a
        // test may replace it while an answer is still being sent.
        const std::size_t k = answered[target]++;
        return it->second[std::min(k, it->second.size() - 1)];
    }
    bool SendAll(int fd, std::string_view bytes) {
        while (!bytes.empty()) {
            // send may take only part of the bytes, so the loop goes on with the rest.
            // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
            // that would end the test process.
            ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent <= 0) {
                return false;
            }
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
        return true;
    }
    bool SendHead(int fd, std::string_view head, const TestRoute& route) {
        if (route.headerDripMs <= 0) {
            return SendAll(fd, head);
        }
        for (std::size_t i = 0; i < head.size(); ++i) {
            // The first byte goes out without a wait: a head of 100 bytes at 10 ms takes 99 waits,
            // about one second. Sleep ends early when the server stops.
            if ((i > 0 && !Sleep(route.headerDripMs)) || !SendAll(fd, head.substr(i, 1))) {
                return false;
            }
        }
        return true;
    }
    bool SendBody(int fd, std::string_view body, const TestRoute& route);
    bool SendEndless(int fd, const TestRoute& route);
};

void TestHttpServer::Impl::Listen() {
    listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, so test programs can run side by side;
    // getsockname then reads back which one it was.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (listenFd < 0 || bind(listenFd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listenFd, 64) != 0 ||
        getsockname(listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("TestHttpServer: cannot listen on 127.0.0.1");
    }
    port = ntohs(address.sin_port);
    // Becomes readable when Stop writes to it, which wakes the accept loop from a poll that has no
    // timeout.
    wakeFd = eventfd(0, EFD_CLOEXEC);
}

// Waits for a client or the wake-up, whichever comes first. The wake-up is tested before
// accepting, so the loop ends even with clients still queued.
void TestHttpServer::Impl::AcceptLoop() {
    for (;;) {
        pollfd fds[2] = {{listenFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN) != 0) {
            return;
        }
        int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        // A failed accept, for example a client that has already gone, does not end the server.
        if (fd < 0) {
            continue;
        }
        std::lock_guard lock(mutex);
        // Checked under the same lock that Stop holds while it walks openSockets. A socket added
        // after that walk would never be shut down, and joining its thread could wait forever in
        // recv.
        if (stopping) {
            close(fd);
            return;
        }
        ++connectionCount;
        openSockets.insert(fd);
        connectionThreads.emplace_back([this, fd] { Serve(fd); });
    }
}

void TestHttpServer::Impl::Serve(int fd) {
    // Lives as long as the connection, carrying bytes read beyond one request over to the next.
    std::string pending;
    while (AnswerOne(fd, pending)) {
    }
    std::lock_guard lock(mutex);
    openSockets.erase(fd);
    close(fd);  // under the lock, so Stop never shuts down a reused descriptor
}

// The body in pieces of chunkSize (chunks of the transfer coding when the route is chunked);
// a chunked body that is cut keeps its last chunk back.
bool TestHttpServer::Impl::SendBody(int fd, std::string_view body, const TestRoute& route) {
    // At least 1, since a piece of zero bytes would never shorten the body. A body of 1200 bytes
    // with chunkSize 512 goes out as 512, 512 and 176, with the delay before each piece.
    const auto chunk = static_cast<std::size_t>(std::max(1, route.chunkSize));
    while (!body.empty()) {
        if (route.chunkDelayMs > 0 && !Sleep(route.chunkDelayMs)) {
            return false;
        }
        const std::size_t n = std::min(chunk, body.size());
        const std::string_view piece = body.substr(0, n);
        // The string made by ChunkOf lives until the end of the full expression, so the view of it
        // stays valid during SendAll.
        if (!SendAll(fd, route.chunked ? std::string_view(ChunkOf(piece)) : piece)) {
            return false;
        }
        body.remove_prefix(n);
    }
    // Without the zero-size chunk the client can tell that a cut body is incomplete.
    if (route.chunked && route.cutAfter < 0) {
        return SendAll(fd, "0\r\n\r\n");
    }
    return true;
}

// The route's body (or a default piece) over and over, until the client or the server stops.
bool TestHttpServer::Impl::SendEndless(int fd, const TestRoute& route) {
    // The fallback keeps the piece from being empty, which would send nothing or, when chunked,
    // end the body.
    const std::string piece = route.body.empty() ? std::string(4096, 'e') : route.body;
    for (;;) {
        if (route.chunkDelayMs > 0 && !Sleep(route.chunkDelayMs)) {
            return false;
        }
        if (!SendAll(fd, route.chunked ? std::string_view(ChunkOf(piece)) : piece)) {
            return false;
        }
        // With no chunk delay there is no Sleep to notice the stop, so the flag is looked at after
        // each piece.
        std::lock_guard lock(mutex);
        if (stopping) {
            return false;
        }
    }
}

namespace {

// "a=1; b=2" holds "b=2".
bool HoldsCookie(std::string_view header, std::string_view wanted) {
    while (!header.empty()) {
        // find gives npos for the last pair, and min turns that into the rest of the header.
        const std::size_t end = std::min(header.find(';'), header.size());
        std::string_view pair = header.substr(0, end);
        while (pair.starts_with(' '))
            pair.remove_prefix(1);
        // Compares the whole pair, so "b=2" is not found in "b=22" or "bb=2".
        if (pair == wanted)
            return true;
        // Skips the semicolon as well; min keeps the last pair, which has none, from removing more
        // than is left.
        header.remove_prefix(std::min(end + 1, header.size()));
    }
    return false;
}

// Works out status, body and head without sending anything. The order matters: route or error page
// first, then the range, then the headers that describe the result, and last the trimming for HEAD
// or a cut.
Answer BuildAnswer(const ParsedRequest& request, const std::optional<TestRoute>& found) {
    // Static, so the body view in the returned Answer stays valid after this function ends; the
    // initialisation is safe across connection threads.
    static const TestRoute kNotFound = [] {
        TestRoute notFound;
        notFound.status = 404;
        notFound.body = "<html><body>Not Found</body></html>";
        return notFound;
    }();
    static const TestRoute kForbidden = [] {
        TestRoute forbidden;
        forbidden.status = 403;
        forbidden.body = "<html><body>Forbidden</body></html>";
        return forbidden;
    }();
    const TestRoute* chosen = found ? &*found : &kNotFound;
    if (found && !found->requiredCookie.empty()) {
        const auto cookie = request.headers.find("cookie");
        if (cookie == request.headers.end() || !HoldsCookie(cookie->second, found->requiredCookie))
            chosen = &kForbidden;
    }
    const TestRoute& route = *chosen;
    Answer answer;
    const bool isHead = request.method == "HEAD";
    answer.status = isHead && route.headStatus != 0 ? route.headStatus : route.status;
    answer.body = route.body;
    std::string extra;
    const std::optional<std::uint64_t> rangeStart = RangeStart(request.headers);
    // Only a route that would answer 200 has its range applied; redirects and errors go out
    // unchanged, and an endless body has no size to count from.
    if (route.supportRange && rangeStart && route.status == 200 && !route.endless &&
        RangeApplies(request, route)) {
        const std::uint64_t size = route.body.size();
        if (*rangeStart >= size) {
            answer.status = 416;
            answer.body = {};
            extra = "Content-Range: bytes */" + std::to_string(size) + "\r\n";
        } else {
            answer.status = 206;
            answer.body = answer.body.substr(*rangeStart);
            extra = "Content-Range: bytes " + std::to_string(*rangeStart) + "-" +
                    std::to_string(size - 1) + "/" + std::to_string(size) + "\r\n";
        }
    }
    const bool lengthInHead = route.sendContentLength && !route.chunked && !route.endless &&
                              (!isHead || route.headContentLength);
    // With neither a length nor chunks, only the end of the connection tells the client that the
    // body is over. A cut body needs the close too, or the client would wait for the missing
    // bytes.
    const bool delimitedByClose =
        route.endless || route.cutAfter >= 0 || (!lengthInHead && !route.chunked);
    answer.closeAfter = delimitedByClose || request.wantsClose;
    std::string head =
        "HTTP/1.1 " + std::to_string(answer.status) + " " + ReasonPhrase(answer.status) + "\r\n";
    // A Content-Type among the route's own headers wins, so the field is not sent twice.
    if (!route.contentType.empty() && !HasHeader(route.headers, "content-type")) {
        head += "Content-Type: " + route.contentType + "\r\n";
    }
    if (lengthInHead) {
        // Taken after the range but before the cut: a body of 100 bytes with cutAfter 40 announces
        // 100 and sends 40, which the client sees as a broken transfer.
        head += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
    }
    if (route.chunked) {
        head += "Transfer-Encoding: chunked\r\n";
    }
    for (const auto& [name, value] : route.headers) {
        head += name + ": " + value + "\r\n";
    }
    head += extra;
    head += answer.closeAfter ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    answer.head = head + "\r\n";
    // Emptied only now, so that the head of a HEAD answer could still name the length a GET would
    // have.
    if (request.method == "HEAD") {
        answer.body = {};
    } else if (route.cutAfter >= 0) {
        answer.body = answer.body.substr(
            0, std::min<std::size_t>(answer.body.size(), static_cast<std::size_t>(route.cutAfter)));
    }
    return answer;
}

void ResetConnection(int fd) {
    linger abort{1, 0};  // a close with linger 0 sends RST instead of FIN
    // This only sets the option; the reset goes out when Serve closes the socket.
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
}

}  // namespace

// Answers the next request of the connection; false when the connection is to be closed.
bool TestHttpServer::Impl::AnswerOne(int fd, std::string& pending) {
    std::optional<ParsedRequest> request = ReceiveRequest(fd, pending);
    if (!request) {
        return false;
    }
    std::size_t index = 0;
    {
        std::lock_guard lock(mutex);
        const auto now = std::chrono::steady_clock::now();
        // An index and not a reference, because other connections append to requests meanwhile and
        // may move its elements.
        index = requests.size();
        // All three times start as the arrival time; answering and ended are overwritten as the
        // answer proceeds.
        requests.push_back({request->method, request->target, request->headers, now, now, now});
    }
    const auto mark = [this, index](auto member) {
        std::lock_guard lock(mutex);
        requests[index].*member = std::chrono::steady_clock::now();
    };
    const bool keepOpen = AnswerRequest(fd, *request, [&] { mark(&RecordedRequest::answering); });
    // Reached however the answer ended, so failed and abandoned answers get an end time as well.
    mark(&RecordedRequest::ended);
    return keepOpen;
}

// Applies the route's behaviours in a fixed order: reset, hang, delay, then the answer itself. The
// result says whether the connection may carry another request; a failed send or a stop during a
// wait gives false. FindRoute counts the request at the start, so a reset or hanging answer also
// uses up its place in a sequence.
bool TestHttpServer::Impl::AnswerRequest(int fd, const ParsedRequest& request,
                                         const std::function<void()>& answering) {
    const std::optional<TestRoute> route = FindRoute(request.target);
    if (route && route->resetConnection) {
        answering();
        ResetConnection(fd);
        return false;
    }
    if (route && route->hang) {
        // answering is not called here, so the record keeps its arrival time there.
        WaitForStop();
        return false;
    }
    if (route && route->headerDelayMs > 0 && !Sleep(route->headerDelayMs)) {
        return false;
    }
    // After the delay and before the first byte, as RecordedRequest::answering promises.
    answering();
    const Answer answer = BuildAnswer(request, route);
    // An unknown path gets default behaviour; the const reference keeps the temporary alive until
    // the function returns.
    const TestRoute& behaviour = route ? *route : TestRoute{};
    // Joins head and body in one buffer, so the drip and the chunk delay play no part on this
    // path.
    if (behaviour.oneWrite)
        return SendAll(fd, answer.head + std::string(answer.body)) && !answer.closeAfter;
    if (!SendHead(fd, answer.head, behaviour)) {
        return false;
    }
    if (behaviour.endless && request.method != "HEAD") {
        // Returns only when the client has gone or the server stops, so the connection cannot be
        // used again.
        SendEndless(fd, behaviour);
        return false;
    }
    if (!SendBody(fd, answer.body, behaviour)) {
        return false;
    }
    return !answer.closeAfter;
}

void TestHttpServer::Impl::Stop() {
    {
        std::lock_guard lock(mutex);
        // Set under the mutex so that a thread between testing the flag and starting its wait
        // cannot miss the notification below.
        stopping = true;
        for (int fd : openSockets) {
            // Wakes a thread blocked in recv or send. Closing is left to that thread, which still
            // uses the descriptor.
            shutdown(fd, SHUT_RDWR);
        }
    }
    stopSignal.notify_all();
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t written = write(wakeFd, &one, sizeof one);
    if (acceptThread.joinable()) {
        // Joined before the connection threads, since the loop may still be adding one. The mutex
        // must be free by now, because those threads take it on their way out.
        acceptThread.join();
    }
    // No thread is added once the accept loop has ended.
    for (std::thread& thread : connectionThreads) {
        thread.join();
    }
    // Closed only after the joins, when no thread can still be polling or accepting on these
    // descriptors.
    close(listenFd);
    close(wakeFd);
}

TestHttpServer::TestHttpServer() : m_impl(std::make_unique<Impl>()) {
    // Listening comes before the thread starts, so the port is known and clients can already
    // connect when the constructor returns.
    m_impl->Listen();
    // The raw pointer stays valid, because the destructor joins the thread before m_impl is
    // released.
    m_impl->acceptThread = std::thread([impl = m_impl.get()] { impl->AcceptLoop(); });
}

TestHttpServer::~TestHttpServer() {
    m_impl->Stop();
}

void TestHttpServer::Route(const std::string& target, TestRoute route) {
    RouteSequence(target, {std::move(route)});
}

void TestHttpServer::RouteSequence(const std::string& target, std::vector<TestRoute> answers) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->routes[target] = std::move(answers);
    // Starts the new sequence at its first answer, even when the target has been requested before.
    m_impl->answered[target] = 0;
}

void TestHttpServer::Page(const std::string& target, std::string html) {
    TestRoute route;
    route.body = std::move(html);
    Route(target, std::move(route));
}

int TestHttpServer::port() const {
    return m_impl->port;
}

std::string TestHttpServer::Url(const std::string& target) const {
    return "http://" + HostPort() + target;
}

std::string TestHttpServer::HostPort() const {
    return "127.0.0.1:" + std::to_string(m_impl->port);
}

std::vector<RecordedRequest> TestHttpServer::Requests() const {
    std::lock_guard lock(m_impl->mutex);
    // A copy, so the test can examine it while connections go on; requests still in progress carry
    // provisional times.
    return m_impl->requests;
}

int TestHttpServer::RequestCount(const std::string& target) const {
    std::lock_guard lock(m_impl->mutex);
    return static_cast<int>(std::count_if(m_impl->requests.begin(), m_impl->requests.end(),
                                          [&](const auto& r) { return r.target == target; }));
}

// Turns each request into +1 at its arrival and -1 when its answer begins, then keeps the highest
// running sum. Spans 0-10, 5-15 and 10-20 give the sums 1, 2, 1, 2, 1, 0, so the result is 2; an
// empty list gives 0.
int MostRequestsAtOnce(const std::vector<RecordedRequest>& requests) {
    std::vector<std::pair<std::chrono::steady_clock::time_point, int>> changes;
    for (const RecordedRequest& request : requests) {
        changes.emplace_back(request.at, 1);
        changes.emplace_back(request.answering, -1);
    }
    std::sort(changes.begin(), changes.end());  // at one instant, an end before a start
    int now = 0;
    int most = 0;
    for (const auto& [when, change] : changes) {
        now += change;
        most = std::max(most, now);
    }
    return most;
}

int TestHttpServer::ConnectionCount() const {
    return m_impl->connectionCount.load();
}
