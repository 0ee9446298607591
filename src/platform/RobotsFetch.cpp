/*
 * Works out where a site keeps its robots.txt and turns the outcome of one transfer into a
 * RobotsAnswer. The answer starts as Unreachable, so every early return that leaves its kind alone
 * reports that; only a missing file and a body read without error change it.
 */
#include "platform/RobotsFetch.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/CurlTransfer.h"
#include "platform/FailureReasons.h"
#include "platform/Network.h"
#include "platform/TimerScale.h"
#include "platform/Url.h"

namespace {

constexpr std::size_t kReadPiece = 16 * 1024;

long FetchLimitMs() {
    // Scaled by TimerScale, but never below one second.
    const double scaled = static_cast<double>(kSizeCheckSeconds) * 1000.0 * TimerScale();
    return std::max(1000L, std::lround(scaled));
}

}  // namespace

std::string RobotsUrlOf(std::string_view url) {
    const std::optional<CrackedUrl> cracked = CrackUrl(url);
    if (!cracked || (cracked->scheme != "http" && cracked->scheme != "https") ||
        cracked->host.empty())
        return "";
    // An IPv6 host without brackets gets them back, since its colons would otherwise read as a
    // port: "::1" becomes "[::1]".
    const bool v6 = cracked->host.find(':') != std::string::npos && cracked->host[0] != '[';
    std::string robots = cracked->scheme + "://" + (v6 ? "[" + cracked->host + "]" : cracked->host);
    const int standardPort = cracked->scheme == "https" ? 443 : 80;
    if (cracked->port != 0 && cracked->port != standardPort)
        robots += ":" + std::to_string(cracked->port);
    return robots + "/robots.txt";
}

RobotsAnswer FetchRobots(const std::string& url, std::stop_token stop) {
    InitNetwork();
    TransferOptions options;
    options.url = url;
    options.acceptCompressed = true;
    options.acceptCutBody = true;  // a file cut short is read as far as it came
    options.maxRedirects = kRobotsRedirects;
    options.limits.totalMilliseconds = FetchLimitMs();
    CurlTransfer transfer(options);
    std::atomic<bool> stopped{false};
    // Declared after the flag and the transfer, so it is destroyed before them, and its destructor
    // waits for a callback running on another thread. The flag is set before the wake-up so that
    // the woken wait finds it set.
    const std::stop_callback onStop(stop, [&] {
        stopped = true;
        transfer.Wakeup();
    });
    RobotsAnswer answer;
    if (!transfer.WaitForHeaders(stopped))
        return answer;
    if (!transfer.HeadersReceived()) {
        // A chain of redirects too long to follow is taken as a missing file.
        if (transfer.FailureReason() == kReasonTooManyRedirects)
            answer.kind = RobotsAnswer::Kind::NoRules;
        return answer;
    }
    const int status = transfer.Status();
    if (status >= 500 || status < 200)
        return answer;
    // A 3xx left at this point is treated like a 4xx.
    if (status >= 300) {
        answer.kind = RobotsAnswer::Kind::NoRules;
        return answer;
    }
    while (answer.text.size() < kRobotsBytes) {
        const std::size_t wanted = std::min(kReadPiece, kRobotsBytes - answer.text.size());
        const std::int64_t got = transfer.ReadAppending(answer.text, wanted, stopped);
        // A fresh answer drops the text read so far, so a failed read hands out no partial rules.
        if (got < 0)
            return RobotsAnswer{};
        if (got == 0)
            break;
    }
    answer.kind = RobotsAnswer::Kind::Rules;
    return answer;
}
