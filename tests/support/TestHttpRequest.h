// Reading and parsing the requests that reach the loopback test server.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

struct ParsedRequest {
    std::string method;
    std::string target;
    std::map<std::string, std::string> headers;  // names in lower case
    bool wantsClose = false;  // "Connection: close" or HTTP/1.0 without keep-alive
};

bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// Parses a request head (request line and header lines, without the blank line).
std::optional<ParsedRequest> ParseRequestHead(std::string_view head);

// Receives the next request from the socket; bytes beyond it stay in pending for the next
// call. Any request body announced by Content-Length is read and dropped. nullopt when the
// peer closed the connection or sent garbage.
std::optional<ParsedRequest> ReceiveRequest(int fd, std::string& pending);

// The first byte of a "Range: bytes=N-" header; nullopt when there is none or it has
// another form.
std::optional<std::uint64_t> RangeStart(const std::map<std::string, std::string>& headers);
