/*
 * Turns the bytes of a connected socket into parsed requests, one per call of ReceiveRequest. That
 * function gathers bytes in the caller's buffer until a blank line ends the head, has
 * ParseRequestHead split it, then drops the body the head announces. The same buffer must be
 * passed again for the whole life of a connection, since one read may already hold the start of
 * the next request.
 */
#include "support/TestHttpRequest.h"

#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <charconv>

namespace {

std::string Lower(std::string_view text) {
    std::string result(text);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char above 127 can be.
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// Accepts decimal digits only, and the whole text must be used up: "12x", "-1", an empty text and
// a value beyond 64 bits all give nullopt.
std::optional<std::uint64_t> ParseNumber(std::string_view text) {
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

// Reads until pending holds at least size bytes; false when the peer went away.
bool ReceiveAtLeast(int fd, std::string& pending, std::size_t size) {
    char buffer[4096];
    while (pending.size() < size) {
        ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        // Zero means the peer closed its side and a negative value is an error; what has arrived
        // so far stays in pending.
        if (got <= 0) {
            return false;
        }
        pending.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
}

}  // namespace

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && Lower(a) == Lower(b);
}

std::optional<ParsedRequest> ParseRequestHead(std::string_view head) {
    ParsedRequest request;
    // With "GET /a HTTP/1.1\r\nHost: x" the line ends at 15 and the spaces are at 3 and 6, giving
    // method "GET", target "/a" and version "HTTP/1.1".
    std::size_t lineEnd = head.find("\r\n");
    std::string_view requestLine = head.substr(0, lineEnd);
    std::size_t firstSpace = requestLine.find(' ');
    std::size_t secondSpace = requestLine.find(' ', firstSpace + 1);
    if (firstSpace == std::string_view::npos || secondSpace == std::string_view::npos) {
        return std::nullopt;
    }
    request.method = std::string(requestLine.substr(0, firstSpace));
    request.target = std::string(requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1));
    const std::string_view version = requestLine.substr(secondSpace + 1);
    // lineEnd is npos after the last line, which has no line break of its own, so that line is
    // still parsed before the loop ends.
    while (lineEnd != std::string_view::npos) {
        const std::size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        std::string_view line = head.substr(
            start, lineEnd == std::string_view::npos ? std::string_view::npos : lineEnd - start);
        std::size_t colon = line.find(':');
        if (colon != std::string_view::npos) {
            // Lower-case keys let later lookups use a plain find. A repeated header keeps its last
            // value, and a line without a colon is skipped.
            request.headers[Lower(Trim(line.substr(0, colon)))] =
                std::string(Trim(line.substr(colon + 1)));
        }
    }
    auto connectionHeader = request.headers.find("connection");
    const std::string connection =
        connectionHeader == request.headers.end() ? "" : Lower(connectionHeader->second);
    request.wantsClose =
        connection.find("close") != std::string::npos ||
        (version == "HTTP/1.0" && connection.find("keep-alive") == std::string::npos);
    return request;
}

std::optional<ParsedRequest> ReceiveRequest(int fd, std::string& pending) {
    constexpr char kTlsHandshakeRecord = 0x16;
    std::size_t headEnd;
    while ((headEnd = pending.find("\r\n\r\n")) == std::string::npos) {
        // A client that speaks TLS to this plain server fails its handshake at once instead of
        // waiting for a request head that never comes.
        if (!pending.empty() && pending.front() == kTlsHandshakeRecord) {
            return std::nullopt;
        }
        // Asking for one byte more than is held blocks until something new arrives. The head is
        // given up once more than 1 MiB is buffered without a blank line.
        if (pending.size() > 1 << 20 || !ReceiveAtLeast(fd, pending, pending.size() + 1)) {
            return std::nullopt;
        }
    }
    std::optional<ParsedRequest> request =
        ParseRequestHead(std::string_view(pending).substr(0, headEnd));
    // The 4 covers the blank line's "\r\n\r\n", so pending now starts with the body or the next
    // request.
    pending.erase(0, headEnd + 4);
    if (!request) {
        return std::nullopt;
    }
    auto length = request->headers.find("content-length");
    if (length != request->headers.end()) {
        // A length that is no number counts as 0, so nothing is dropped.
        const std::size_t bodySize = ParseNumber(length->second).value_or(0);
        if (!ReceiveAtLeast(fd, pending, bodySize)) {
            return std::nullopt;
        }
        pending.erase(0, bodySize);
    }
    return request;
}

// "bytes=100-" gives 100. "bytes=0-99" and "bytes=-500" do not end in a dash and give nullopt, as
// does "bytes=-", which leaves no digits.
std::optional<std::uint64_t> RangeStart(const std::map<std::string, std::string>& headers) {
    auto range = headers.find("range");
    if (range == headers.end()) {
        return std::nullopt;
    }
    std::string_view value = Trim(range->second);
    constexpr std::string_view kPrefix = "bytes=";
    if (value.substr(0, kPrefix.size()) != kPrefix || value.empty() || value.back() != '-') {
        return std::nullopt;
    }
    value.remove_prefix(kPrefix.size());
    value.remove_suffix(1);
    return ParseNumber(value);
}
