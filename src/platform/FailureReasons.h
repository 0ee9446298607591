// Why an attempt to fetch a page or a file failed, in the words the report and the download
// list use: an HTTP status as its number ("404"), or one of the texts below.
#pragma once

#include <string>
#include <string_view>

inline constexpr std::string_view kReasonRefused = "connection refused";
inline constexpr std::string_view kReasonTimedOut = "timed out";
inline constexpr std::string_view kReasonTls = "TLS error";
inline constexpr std::string_view kReasonHostNotFound = "host not found";
inline constexpr std::string_view kReasonConnectionLost = "connection lost";
inline constexpr std::string_view kReasonCutShort = "cut short";
inline constexpr std::string_view kReasonTooManyRedirects = "too many redirects";
inline constexpr std::string_view kReasonUnsupportedProtocol = "unsupported protocol";
inline constexpr std::string_view kReasonBadUrl = "bad URL";
inline constexpr std::string_view kReasonEmptyUrl = "empty URL";
inline constexpr std::string_view kReasonAccessDenied = "access denied";
inline constexpr std::string_view kReasonNotFound = "not found";
inline constexpr std::string_view kReasonNoAnswer = "no answer";
inline constexpr std::string_view kReasonNetworkError = "network error";
inline constexpr std::string_view kReasonNoSuchFile = "no such file";
inline constexpr std::string_view kReasonUnreadableFile = "file cannot be read";

// The reason of an answer whose status says that it does not carry the resource.
inline std::string HttpStatusReason(int status) {
    return std::to_string(status);
}
