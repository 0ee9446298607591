// The fetch of a site's robots.txt and what its answer means for the crawl (RFC 9309): a
// 2xx brings rules, a 4xx (or a redirect chain longer than kRobotsRedirects) means there are
// none, and a 5xx or no answer at all (refused, timed out, host not found) means the site
// may not be fetched. At most kRobotsBytes of the file are read.
#pragma once

#include <cstddef>
#include <stop_token>
#include <string>
#include <string_view>

inline constexpr long kRobotsRedirects = 5;
inline constexpr std::size_t kRobotsBytes = 500 * 1024;

struct RobotsAnswer {
    enum class Kind { Rules, NoRules, Unreachable };
    Kind kind = Kind::Unreachable;
    std::string text;  // Rules: the file's first kRobotsBytes bytes
};

// The robots.txt address of the site of url (scheme, host and port): "" when url has no
// http or https site.
std::string RobotsUrlOf(std::string_view url);

// Fetches url (with the agent and proxy of RequestIdentity.h) within kSizeCheckSeconds, or
// until stop is requested, which ends the fetch at once and reads as no answer.
RobotsAnswer FetchRobots(const std::string& url, std::stop_token stop);
