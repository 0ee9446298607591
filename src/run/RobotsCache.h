// The robots.txt rules of a run, one set per site (scheme, host and port), fetched the first
// time the run asks about the site and kept in memory until the run ends. While one thread
// fetches a site's file, the others that ask about that site wait for its answer; the download
// scheduler, which must not wait, asks without waiting and is woken once the answer is in.
// A run that does not obey robots.txt allows everything and fetches nothing.
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/RobotsRules.h"
#include "store/ProjectRecord.h"

class HostLimiter;

inline constexpr std::string_view kReasonRobots = "disallowed by robots.txt";

class RobotsCache {
  public:
    // obey: the project's setting. The fetches use the project's user name and password for
    // the start URL's site, as every request does; stop ends waits and fetches at once.
    // onAnswer runs on a fetching thread after a site's answer came in; onCrawlDelay, with the
    // robots.txt URL and its Crawl-delay in milliseconds, before anyone learns the answer, so
    // that no request to the site goes out before the delay is in force. A fetch takes a place
    // at its host in hosts, when given, as every other request of the run does.
    RobotsCache(const ProjectRecord& project, std::stop_token stop,
                std::function<void()> onAnswer = {},
                std::function<void(const std::string& robotsUrl, int ms)> onCrawlDelay = {},
                HostLimiter* hosts = nullptr);
    // Ends the fetches still running and waits for them.
    ~RobotsCache();
    RobotsCache(const RobotsCache&) = delete;
    RobotsCache& operator=(const RobotsCache&) = delete;

    bool Obeyed() const { return m_obey; }

    // Whether the stored URL may be fetched; fetches its site's file first when the run has
    // no answer for it yet. A URL without an http or https site is always allowed; after a
    // stop the answer means nothing.
    bool Allows(std::string_view url);
    // The same without waiting: nullopt while the site's answer is not in (its fetch is
    // started then, in the background).
    std::optional<bool> AllowsNow(std::string_view url);

    // The longest Crawl-delay that the host's sites (any scheme and port) gave the run's agent
    // so far, in milliseconds; nullopt when none did (or robots.txt is not obeyed).
    std::optional<int> CrawlDelayMs(std::string_view host) const;

  private:
    struct Site {
        std::string host;
        bool answered = false;
        RobotsRules rules;
    };

    // The site's entry and whether the caller is to fetch it; null for a URL without a site.
    Site* Claim(const std::string& robotsUrl, std::string_view url, bool& fetch);
    void Fetch(const std::string& robotsUrl);
    static bool Decide(const Site& site, std::string_view url);

    const bool m_obey;
    const std::string m_startUrl;
    const std::string m_username;
    const std::string m_password;
    std::function<void()> m_onAnswer;
    std::function<void(const std::string&, int)> m_onCrawlDelay;
    HostLimiter* const m_hosts;
    // Requested by the run's stop, or when the cache goes: ends the waits and the fetches.
    std::stop_source m_stop;
    std::optional<std::stop_callback<std::function<void()>>> m_onRunStop;

    mutable std::mutex m_mutex;
    std::condition_variable_any m_answered;
    std::map<std::string, Site> m_sites;     // by robots.txt URL, under m_mutex
    std::vector<std::jthread> m_background;  // fetches for AllowsNow, under m_mutex
};
