/*
 * Reads a robots.txt into the rules for one agent and decides by them whether a path may be
 * fetched. Parse splits the text into groups, scores each group's agent names against the product
 * token and keeps the rules of the best-scoring groups as globs. Allows then looks for the longest
 * matching rule on each side. Rule paths and requested paths both pass through RobotsComparable,
 * because the globs are compared byte by byte.
 */
#include "platform/RobotsRules.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "platform/AsciiText.h"

namespace {

// One run of User-agent lines with the rules and the delay that follow it.
struct Group {
    std::vector<std::string> agents;                  // lower case; "*" for any agent
    std::vector<std::pair<bool, std::string>> rules;  // allow, path as written
    std::optional<double> crawlDelaySeconds;
};

// Digits are not token characters, so they end a name: "Bot2" is read as "Bot".
bool IsTokenChar(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-';
}

std::string_view Trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool IsUnreserved(unsigned char c) {
    return std::isalnum(c) != 0 || c == '-' || c == '.' || c == '_' || c == '~';
}

void AppendEscape(std::string& out, unsigned char c) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 0xF];
}

// Matches the whole of text against glob, where "*" stands for any run of bytes.
bool GlobMatches(std::string_view glob, std::string_view text) {
    // When a byte does not fit, the match returns to the last "*" and lets it take one byte more;
    // star is its place in glob and mark where the text after it was last tried. "*bc" on "abbc"
    // tries "bc" from bytes 0 and 1, then fits from byte 2. Going back to the last star is enough,
    // as earlier ones have already matched as early as they can.
    std::size_t g = 0;
    std::size_t t = 0;
    std::size_t star = std::string_view::npos;
    std::size_t mark = 0;
    while (t < text.size()) {
        // Tested before plain equality, so that a "*" in the text does not use up the glob's star
        // as an ordinary byte.
        if (g < glob.size() && glob[g] == '*') {
            star = g++;
            mark = t;
        } else if (g < glob.size() && glob[g] == text[t]) {
            ++g;
            ++t;
        } else if (star != std::string_view::npos) {
            g = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    while (g < glob.size() && glob[g] == '*')
        ++g;
    return g == glob.size();
}

std::optional<double> CrawlDelaySeconds(std::string_view value) {
    double seconds = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
    // The whole value must be a number, so "5s" is dropped. from_chars also reads "inf" and "nan",
    // hence the finite check.
    if (error != std::errc() || end != value.data() + value.size() || !std::isfinite(seconds) ||
        seconds < 0)
        return std::nullopt;
    return seconds;
}

// The groups of the file, in their order. A run of User-agent lines opens a group; a rule
// before the first of them belongs to none and is dropped.
std::vector<Group> ReadGroups(std::string_view text) {
    // A byte order mark would otherwise stick to the first line's name and hide its User-agent.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    std::vector<Group> groups;
    bool inAgentLines = false;
    while (!text.empty()) {
        // "\r\n" yields an extra empty line, which has no colon and is skipped without ending a
        // run of agent lines.
        const std::size_t end = text.find_first_of("\r\n");
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        line = Trim(line.substr(0, line.find('#')));
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        const std::string name = AsciiLower(Trim(line.substr(0, colon)));
        const std::string_view value = Trim(line.substr(colon + 1));
        if (name == "user-agent") {
            if (!inAgentLines)
                groups.emplace_back();
            inAgentLines = true;
            groups.back().agents.push_back(AsciiLower(value));
            continue;
        }
        if (name != "allow" && name != "disallow" && name != "crawl-delay")
            continue;  // Sitemap and unknown names neither end a group nor belong to it
        // Any rule line ends the run, even one with an empty or unreadable value, so the next
        // User-agent opens a new group.
        inAgentLines = false;
        if (groups.empty())
            continue;
        Group& group = groups.back();
        if (name == "crawl-delay") {
            // Of several delays in a group the longest counts.
            if (const std::optional<double> seconds = CrawlDelaySeconds(value))
                group.crawlDelaySeconds = std::max(group.crawlDelaySeconds.value_or(0), *seconds);
        } else if (!value.empty()) {  // an empty Disallow (or Allow) says nothing
            group.rules.emplace_back(name == "allow", std::string(value));
        }
    }
    return groups;
}

// How well a group's agent name fits the token: the length of a name that starts the token,
// 0 for "*", nullopt when it does not fit.
std::optional<std::size_t> AgentFit(const std::string& agent, const std::string& token) {
    if (agent == "*")
        return 0;
    std::size_t length = 0;
    while (length < agent.size() && IsTokenChar(agent[length]))
        ++length;
    // Only the leading token part of the name is compared, and it must start the token:
    // "examplebot/2.1" fits "examplebot-news" with length 10. Both sides must already be in lower
    // case.
    if (length == 0 || length > token.size() || token.compare(0, length, agent, 0, length) != 0)
        return std::nullopt;
    return length;
}

}  // namespace

// "ExampleBot/1.0" gives "ExampleBot". The result is empty when the text starts with another kind
// of character, and then only "*" groups can fit.
std::string ProductToken(std::string_view userAgent) {
    userAgent = Trim(userAgent);
    std::size_t length = 0;
    while (length < userAgent.size() && IsTokenChar(userAgent[length]))
        ++length;
    return std::string(userAgent.substr(0, length));
}

// Brings different spellings of a path to one form: "/%7ejoe" becomes "/~joe", "%3c" becomes
// "%3C", and blanks and bytes beyond ASCII are escaped. "*" and "$" pass unchanged and keep their
// meaning in rules, while "%2A" stays escaped and so matches only itself. A "%" without two hex
// digits is kept.
std::string RobotsComparable(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto c = static_cast<unsigned char>(path[i]);
        if (c == '%' && i + 2 < path.size() && HexValue(path[i + 1]) >= 0 &&
            HexValue(path[i + 2]) >= 0) {
            const auto decoded =
                static_cast<unsigned char>(HexValue(path[i + 1]) * 16 + HexValue(path[i + 2]));
            if (IsUnreserved(decoded))
                out += static_cast<char>(decoded);
            else
                AppendEscape(out, decoded);
            i += 2;
        } else if (c <= 0x20 || c >= 0x7F) {
            AppendEscape(out, c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

RobotsRules RobotsRules::DisallowAll() {
    RobotsRules rules;
    rules.m_allowNothing = true;
    return rules;
}

RobotsRules RobotsRules::Parse(std::string_view text, std::string_view productToken) {
    const std::vector<Group> groups = ReadGroups(text);
    const std::string token = AsciiLower(ProductToken(productToken));
    // The best fit of each group, then the best of them all: a named agent beats "*".
    std::vector<std::optional<std::size_t>> fits;
    std::optional<std::size_t> best;
    for (const Group& group : groups) {
        std::optional<std::size_t> fit;
        for (const std::string& agent : group.agents) {
            // An empty optional compares below every number, so even the 0 of "*" replaces no fit.
            if (const std::optional<std::size_t> f = AgentFit(agent, token); f && f >= fit)
                fit = f;
        }
        fits.push_back(fit);
        if (fit && fit >= best)
            best = fit;
    }
    RobotsRules rules;
    if (!best)
        return rules;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        // Fits are lengths of the same token's beginning, so equal fits mean equal names. Once a
        // named group fits, the "*" groups are left out altogether.
        if (fits[i] != best)
            continue;  // the groups for the same agent are taken together
        for (const auto& [allow, path] : groups[i].rules) {
            std::string glob = RobotsComparable(path);
            if (glob.ends_with('$'))
                glob.pop_back();
            else
                glob += '*';
            rules.m_rules.push_back(Rule{allow, path.size(), std::move(glob)});
        }
        if (const std::optional<double> seconds = groups[i].crawlDelaySeconds) {
            // Capped while still a double, so that a huge delay cannot overflow the int.
            const double ms = std::min(*seconds * 1000.0, double{kLongestCrawlDelayMs});
            rules.m_crawlDelayMs =
                std::max(rules.m_crawlDelayMs.value_or(0), static_cast<int>(std::lround(ms)));
        }
    }
    return rules;
}

bool RobotsRules::Allows(std::string_view pathAndQuery) const {
    // Comes before the flag, so robots.txt itself may be fetched even under DisallowAll.
    if (pathAndQuery == "/robots.txt")
        return true;
    if (m_allowNothing)
        return false;
    const std::string path = RobotsComparable(pathAndQuery);
    std::optional<std::size_t> allowWeight;
    std::optional<std::size_t> disallowWeight;
    for (const Rule& rule : m_rules) {
        std::optional<std::size_t>& weight = rule.allow ? allowWeight : disallowWeight;
        // The weights are compared first, which spares the glob match for rules that could not
        // change the result.
        if ((!weight || rule.weight > *weight) && GlobMatches(rule.glob, path))
            weight = rule.weight;
    }
    // The longer rule wins and a tie goes to Allow. With "Disallow: /a" (2) and "Allow: /a/b" (4),
    // "/a/b/c" is allowed and "/a/c" is not. A path that no Disallow matches is allowed.
    return !disallowWeight || (allowWeight && *allowWeight >= *disallowWeight);
}
