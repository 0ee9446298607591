// The rules of a site's robots.txt for one user agent (RFC 9309): the group named by the
// agent's product token (case-insensitive, the longest name that starts the token), else the
// group for "*"; its Allow and Disallow lines decide by the longest matching path, an Allow
// winning a tie; "*" in a path matches any run of bytes and a final "$" anchors it at the end.
// Paths and the addresses they are compared with are brought to one percent-encoding first.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The part of a User-Agent that robots.txt groups name: its leading letters, "_" and "-"
// ("Harvester/2.0 (test)" gives "Harvester").
std::string ProductToken(std::string_view userAgent);

// The address as robots.txt paths are compared with it: an escape of an unreserved character
// is decoded, other escapes get upper-case hex digits, and bytes that may not stand in a URL
// (controls, space, non-ASCII) are escaped.
std::string RobotsComparable(std::string_view path);

class RobotsRules {
  public:
    // Rules that allow everything (no robots.txt, or one without a group for the agent).
    RobotsRules() = default;
    // Rules that allow nothing (the server failed to answer for its robots.txt).
    static RobotsRules DisallowAll();
    // The rules that text gives the agent with that product token. Lines end with LF, CR or
    // CRLF; "#" starts a comment; a leading byte order mark and lines that are no
    // "name: value" are passed over.
    static RobotsRules Parse(std::string_view text, std::string_view productToken);

    // Whether the path (with its query) of an address may be fetched. "/robots.txt" always may.
    bool Allows(std::string_view pathAndQuery) const;
    // The group's Crawl-delay in milliseconds (the largest when several groups apply), at most
    // kLongestCrawlDelayMs; nullopt when it gives none.
    std::optional<int> CrawlDelayMs() const { return m_crawlDelayMs; }

    static constexpr int kLongestCrawlDelayMs = 600000;

  private:
    struct Rule {
        bool allow = false;
        std::size_t weight = 0;  // the length of the path as written in the file
        std::string glob;        // the comparable path; "*" ends it unless it was anchored
    };

    std::vector<Rule> m_rules;
    bool m_allowNothing = false;
    std::optional<int> m_crawlDelayMs;
};
