/*
 * Answers whether a URL may be fetched by looking up its site's rules, and starts the fetch the
 * first time a site is asked about. Allows and AllowsNow both go through Claim, which creates the
 * entry under m_mutex and picks one caller to fetch. Allows then runs Fetch on its own thread,
 * AllowsNow on a background one. Fetch downloads without m_mutex and takes it just to publish the
 * rules, which Decide applies.
 */
#include "run/RobotsCache.h"

#include <system_error>

#include "platform/RequestIdentity.h"
#include "platform/RobotsFetch.h"
#include "platform/Url.h"
#include "run/HostLimiter.h"

RobotsCache::RobotsCache(const ProjectRecord& project, std::stop_token stop,
                         std::function<void()> onAnswer,
                         std::function<void(const std::string&, int)> onCrawlDelay,
                         HostLimiter* hosts)
    : m_obey(project.obeyRobots != 0),
      m_startUrl(project.startUrl),
      m_username(project.username),
      m_password(project.password),
      m_onAnswer(std::move(onAnswer)),
      m_onCrawlDelay(std::move(onCrawlDelay)),
      m_hosts(hosts) {
    // A stop that was already requested runs this callback right here, so m_stop must exist by
    // now.
    m_onRunStop.emplace(std::move(stop), std::function<void()>([this] { m_stop.request_stop(); }));
}

RobotsCache::~RobotsCache() {
    m_onRunStop.reset();  // waits for a stop callback that runs right now
    m_stop.request_stop();
    std::vector<std::jthread> background;
    {
        // The threads are moved out so that the join below happens without m_mutex; Fetch needs
        // that mutex to store its answer, and joining under it would deadlock.
        const std::lock_guard lock(m_mutex);
        background = std::move(m_background);
    }
    background.clear();  // joins them: each gives up at once
}

// The caller holds m_mutex. The try_emplace lets one caller see fetch set; later callers find the
// entry and wait or come back. The map keeps entries at fixed addresses, so the pointer survives
// later insertions.
RobotsCache::Site* RobotsCache::Claim(const std::string& robotsUrl, std::string_view url,
                                      bool& fetch) {
    fetch = false;
    if (robotsUrl.empty())
        return nullptr;
    auto [found, added] = m_sites.try_emplace(robotsUrl);
    Site& site = found->second;
    if (added) {
        site.host = CrackUrl(url)->host;
        fetch = true;
    }
    return &site;
}

bool RobotsCache::Decide(const Site& site, std::string_view url) {
    const std::optional<CrackedUrl> cracked = CrackUrl(url);
    return !cracked || site.rules.Allows(cracked->object);
}

bool RobotsCache::Allows(std::string_view url) {
    if (!m_obey)
        return true;
    const std::string robotsUrl = RobotsUrlOf(url);
    bool fetch = false;
    {
        const std::lock_guard lock(m_mutex);
        const Site* site = Claim(robotsUrl, url, fetch);
        if (site == nullptr)
            return true;
        if (site->answered)
            return Decide(*site, url);
    }
    // Runs without the lock, so that a slow site does not hold up questions about other sites.
    if (fetch)
        Fetch(robotsUrl);
    std::unique_lock lock(m_mutex);
    const Site& site = m_sites.at(robotsUrl);
    m_answered.wait(lock, m_stop.get_token(), [&] { return site.answered; });
    // Unanswered here means that the stop ended the wait; the URL is then refused.
    return site.answered && Decide(site, url);
}

std::optional<bool> RobotsCache::AllowsNow(std::string_view url) {
    if (!m_obey)
        return true;
    const std::string robotsUrl = RobotsUrlOf(url);
    const std::lock_guard lock(m_mutex);
    bool fetch = false;
    const Site* site = Claim(robotsUrl, url, fetch);
    if (site == nullptr)
        return true;
    if (site->answered)
        return Decide(*site, url);
    if (fetch && !m_stop.stop_requested()) {
        try {
            m_background.emplace_back([this, robotsUrl] { Fetch(robotsUrl); });
        } catch (const std::system_error&) {
            // The lock has been held since Claim, so no other thread can be waiting on this entry.
            // Left in place, it would stay unanswered, as nobody else would be told to fetch it.
            m_sites.erase(robotsUrl);  // asked again at the next look
        }
    }
    return std::nullopt;
}

void RobotsCache::Fetch(const std::string& robotsUrl) {
    std::string loadUrl = robotsUrl;
    // The credentials go into loadUrl alone; robotsUrl stays as it is because it is the key of
    // m_sites.
    if ((!m_username.empty() || !m_password.empty()) && SameOrigin(robotsUrl, m_startUrl))
        loadUrl = InsertCredentials(robotsUrl, m_username, m_password);
    HostLimiter::Place place;
    if (m_hosts != nullptr)
        place = m_hosts->Take(HostKeyOf(robotsUrl), m_stop.get_token());
    const RobotsAnswer answer = FetchRobots(loadUrl, m_stop.get_token());
    place.Release();
    RobotsRules rules;
    switch (answer.kind) {
        case RobotsAnswer::Kind::Rules:
            rules =
                RobotsRules::Parse(answer.text, ProductToken(CurrentRequestIdentity().userAgent));
            break;
        case RobotsAnswer::Kind::NoRules:
            break;
        case RobotsAnswer::Kind::Unreachable:
            rules = RobotsRules::DisallowAll();
            break;
    }
    if (m_onCrawlDelay && rules.CrawlDelayMs())
        m_onCrawlDelay(robotsUrl, *rules.CrawlDelayMs());
    {
        const std::lock_guard lock(m_mutex);
        Site& site = m_sites.at(robotsUrl);
        site.rules = std::move(rules);
        site.answered = true;
        m_answered.notify_all();
    }
    // Called after m_mutex is released, so the callback may ask this cache again without deadlock.
    if (m_onAnswer)
        m_onAnswer();
}

std::optional<int> RobotsCache::CrawlDelayMs(std::string_view host) const {
    const std::lock_guard lock(m_mutex);
    std::optional<int> longest;
    for (const auto& [url, site] : m_sites) {
        // With answered sites of 2000 and 5000 ms on one host, the result is 5000.
        if (site.answered && site.host == host && site.rules.CrawlDelayMs())
            longest = std::max(longest.value_or(0), *site.rules.CrawlDelayMs());
    }
    return longest;
}
