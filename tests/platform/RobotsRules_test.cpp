/*
 * Parses small robots.txt texts for a given agent and asks the resulting rules about paths or the
 * crawl delay. The agent first selects its group, and only that group's lines decide the answers.
 * Many texts are parsed for the agent "x", which falls to the star group unless a group names it.
 */
#include "platform/RobotsRules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace {

struct PathCase {
    std::string_view path;
    bool allowed;
};

// A wrong path does not stop the rest from being checked. The message carries the label and path
// because failures from all callers report the same source line.
void ExpectPaths(const RobotsRules& rules, std::initializer_list<PathCase> cases,
                 std::string_view what) {
    for (const PathCase& c : cases)
        EXPECT_EQ(rules.Allows(c.path), c.allowed) << what << ": " << c.path;
}

// Leading blanks are skipped, and the token ends at a slash or blank while underscore and hyphen
// stay in it. An agent that starts with a slash has an empty token.
TEST(RobotsRules, TheProductTokenIsTheAgentsLeadingName) {
    EXPECT_EQ(ProductToken("Harvester/2.0 (test)"), "Harvester");
    EXPECT_EQ(ProductToken("  my_bot-x 1.0"), "my_bot-x");
    EXPECT_EQ(ProductToken("Microsoft Internet Explorer"), "Microsoft");
    EXPECT_EQ(ProductToken("/1.0"), "");
}

struct GroupCase {
    std::string_view what;
    std::string_view text;
    std::string_view agent;
    // Only refers to a backing array, which lives as long as the GroupCase that was
    // brace-initialised with it. A copy that outlives the table would dangle.
    std::initializer_list<PathCase> paths;
};

TEST(RobotsRules, TheAgentsGroupElseTheStarGroupApplies) {
    // The chosen group replaces the star group: in the first case /y is allowed although star
    // disallows everything. Both harv and harvester begin the token Harvester, and the longer one
    // wins outright, which leaves /a allowed.
    const GroupCase cases[] = {
        {"named group beats star",
         "User-agent: *\nDisallow: /\n\nUser-agent: harvester\nDisallow: /x\n",
         "Harvester/2.0",
         {{"/", true}, {"/x", false}, {"/y", true}}},
        {"names are case-insensitive",
         "USER-AGENT: HARVESTER\ndisallow: /x\n",
         "harvester",
         {{"/x", false}}},
        {"star when no name fits",
         "User-agent: other\nDisallow: /\nUser-agent: *\nDisallow: /s\n",
         "Harvester",
         {{"/", true}, {"/s", false}}},
        {"no group: all allowed", "User-agent: other\nDisallow: /\n", "Harvester", {{"/", true}}},
        {"the longest name that starts the token",
         "User-agent: harv\nDisallow: /a\nUser-agent: harvester\nDisallow: /b\n",
         "Harvester",
         {{"/a", true}, {"/b", false}}},
        {"a name longer than the token does not fit",
         "User-agent: harvesterx\nDisallow: /\nUser-agent: *\nDisallow: /s\n",
         "Harvester",
         {{"/", true}, {"/s", false}}},
        {"a version after the name is ignored",
         "User-agent: Harvester/3.1\nDisallow: /v\n",
         "Harvester",
         {{"/v", false}}},
        {"several agent lines share one group",
         "User-agent: a\nUser-agent: harvester\nUser-agent: b\nDisallow: /g\n",
         "harvester",
         {{"/g", false}}},
        {"groups for one agent are taken together",
         "User-agent: harvester\nDisallow: /one\n\nUser-agent: x\nDisallow: /\n\n"
         "User-agent: harvester\nDisallow: /two\n",
         "harvester",
         {{"/one", false}, {"/two", false}, {"/three", true}}},
        {"rules before any agent line belong to no group",
         "Disallow: /\nUser-agent: *\nAllow: /\n",
         "Harvester",
         {{"/", true}}},
        {"a sitemap line does not end the agent lines",
         "User-agent: x\nSitemap: http://e/s.xml\nUser-agent: harvester\nDisallow: /m\n",
         "harvester",
         {{"/m", false}}},
        {"an empty disallow allows all", "User-agent: *\nDisallow:\n", "Harvester", {{"/", true}}},
        {"an empty file allows all", "", "Harvester", {{"/", true}}},
    };
    for (const GroupCase& c : cases)
        ExpectPaths(RobotsRules::Parse(c.text, c.agent), c.paths, c.what);
}

TEST(RobotsRules, TheLongestMatchDecidesAndAllowWinsATie) {
    // Pattern length decides, not order: /shop/open/secret/1 matches patterns of 5, 10 and 17
    // characters, and the longest, a Disallow, wins. For /pics/a.gif the 12-character Allow beats
    // the 7-character Disallow.
    const RobotsRules rules = RobotsRules::Parse(
        "User-agent: *\n"
        "Disallow: /shop\n"
        "Allow: /shop/open\n"
        "Disallow: /shop/open/secret\n"
        "Allow: /tie\n"
        "Disallow: /tie\n"
        "Disallow: /*.gif$\n"
        "Allow: /pics/*.gif$\n"
        "Disallow: /q?*id=\n"
        "Disallow: /end$\n"
        "Disallow: /a*b*c\n",
        "x");
    // Without a closing $ a pattern matches as a prefix, so /shop blocks /shopping, while /end$
    // leaves /end/ alone. A star may match nothing, as in /q?id=1. /axcb is allowed because no c
    // follows its b.
    ExpectPaths(rules,
                {{"/", true},
                 {"/shop", false},
                 {"/shopping", false},
                 {"/shop/open", true},
                 {"/shop/open/x", true},
                 {"/shop/open/secret/1", false},
                 {"/tie", true},
                 {"/a.gif", false},
                 {"/a.gif?x", true},
                 {"/pics/a.gif", true},
                 {"/q?id=1", false},
                 {"/q?x=1&id=2", false},
                 {"/q?x=1", true},
                 {"/end", false},
                 {"/end/", true},
                 {"/axbyc", false},
                 {"/axcb", true},
                 {"/robots.txt", true}},
                "mixed rules");
}

TEST(RobotsRules, PercentEncodingIsComparedInOneForm) {
    const RobotsRules rules = RobotsRules::Parse(
        "User-agent: *\n"
        "Disallow: /%7Euser\n"      // an escaped unreserved "~" is the "~" itself
        "Disallow: /a%2fb\n"        // an escaped "/" stays escaped (hex case does not matter)
        "Disallow: /caf\xC3\xA9\n"  // bytes beyond ASCII are compared escaped
        "Disallow: /%2A\n",         // an escaped "*" is no wildcard
        "x");
    ExpectPaths(rules,
                {{"/~user", false},
                 {"/%7euser", false},
                 {"/a%2Fb", false},
                 {"/a/b", true},
                 {"/caf%C3%A9", false},
                 {"/caf%c3%a9", false},
                 {"/%2a", false},
                 {"/*", true},
                 {"/anything", true}},
                "escapes");
}

TEST(RobotsRules, CommentsByteOrderMarkLineEndsJunkAndHugeLines) {
    const std::string huge(300000, 'h');
    // If a lone CR did not end a line, the "CR alone" text would be a single line without a
    // Disallow rule. In the CRLF case a CR left on the pattern would keep /crlf from matching.
    const GroupCase cases[] = {
        {"comments",
         "# head\nUser-agent: * # all\nDisallow: /c # private\n",
         "x",
         {{"/c", false}, {"/d", true}}},
        {"byte order mark", "\xEF\xBB\xBFUser-agent: *\nDisallow: /b\n", "x", {{"/b", false}}},
        {"CRLF", "User-agent: *\r\nDisallow: /crlf\r\n", "x", {{"/crlf", false}, {"/cr", true}}},
        {"CR alone", "User-agent: *\rDisallow: /cr\r", "x", {{"/cr", false}}},
        {"junk lines are passed over",
         "User-agent: *\n<html>\nDisallow /nocolon\n:\nFoo: bar\nDisallow: /j\n",
         "x",
         {{"/j", false}, {"/nocolon", true}}},
        {"blanks around names and values",
         "  User-agent  :\t*\n  Disallow :  /w  \n",
         "x",
         {{"/w", false}}},
    };
    for (const GroupCase& c : cases)
        ExpectPaths(RobotsRules::Parse(c.text, c.agent), c.paths, c.what);
    const std::string longLine = "User-agent: *\nDisallow: /" + huge + "\nDisallow: /after\n";
    const RobotsRules rules = RobotsRules::Parse(longLine, "x");
    EXPECT_FALSE(rules.Allows("/" + huge));
    // One h fewer than the rule, so it must not match. Had the long line been cut short, the
    // shorter pattern would block this path too.
    EXPECT_TRUE(rules.Allows("/" + huge.substr(1)));
    EXPECT_FALSE(rules.Allows("/after"));
}

TEST(RobotsRules, CrawlDelayIsTheGroupsInMilliseconds) {
    struct DelayCase {
        std::string_view text;
        std::optional<int> ms;
    };
    // Seconds become milliseconds, so 0.5 gives 500. A later value in the group replaces an
    // earlier one: 1.25 then 3 gives 3000. An excessive delay is held at the limit, while an
    // unreadable or negative one counts as absent. Star does not borrow the 9 set for other.
    const DelayCase cases[] = {
        {"User-agent: *\nCrawl-delay: 2\n", 2000},
        {"User-agent: *\nCrawl-delay: 0.5\n", 500},
        {"User-agent: *\nCrawl-delay: 1.25\nCrawl-delay: 3\n", 3000},
        {"User-agent: *\nCrawl-delay: soon\n", std::nullopt},
        {"User-agent: *\nCrawl-delay: -1\n", std::nullopt},
        {"User-agent: *\nCrawl-delay: 99999\n", RobotsRules::kLongestCrawlDelayMs},
        {"User-agent: other\nCrawl-delay: 9\nUser-agent: *\nDisallow: /\n", std::nullopt},
        {"User-agent: *\nCrawl-delay: 9\nUser-agent: x\nCrawl-delay: 1\n", 1000},
        {"User-agent: *\nDisallow: /\n", std::nullopt},
    };
    for (const DelayCase& c : cases)
        EXPECT_EQ(RobotsRules::Parse(c.text, "x").CrawlDelayMs(), c.ms) << c.text;
}

TEST(RobotsRules, NoRulesAllowAllAndDisallowAllKeepsOnlyRobotsTxt) {
    EXPECT_TRUE(RobotsRules().Allows("/anything"));
    // Even the blanket ban has an exception: the robots file itself may still be fetched.
    const RobotsRules none = RobotsRules::DisallowAll();
    EXPECT_FALSE(none.Allows("/"));
    EXPECT_FALSE(none.Allows("/page.html"));
    EXPECT_TRUE(none.Allows("/robots.txt"));
}

}  // namespace
