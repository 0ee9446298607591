// The run's robots.txt answers: what each kind of answer allows, one fetch per site however
// many threads ask at once, the scheduler's question that never waits, the file's size cut,
// the Crawl-delay handed over per host, the fetch's place at its host, and a stop that ends a
// wait.
#include "run/RobotsCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/RequestIdentity.h"
#include "platform/RobotsFetch.h"
#include "platform/Url.h"
#include "run/HostLimiter.h"
#include "support/TestHttpServer.h"
#include "support/WaitFor.h"

namespace {

using namespace std::chrono_literals;

// A project that starts at the test server and obeys robots.txt. Tests change single fields of the
// copy they get.
ProjectRecord Obeying(const TestHttpServer& server) {
    ProjectRecord project;
    project.title = "p";
    project.startUrl = server.Url("/");
    project.obeyRobots = 1;
    return project;
}

// A plain text answer; callers add headers or delays to the returned route.
TestRoute Text(int status, std::string body) {
    TestRoute route;
    route.status = status;
    route.contentType = "text/plain";
    route.body = std::move(body);
    return route;
}

TEST(RobotsCache, EachKindOfAnswerAllowsWhatItShould) {
    struct Case {
        const char* what;
        TestRoute answer;
        bool pageAllowed;     // "/page"
        bool privateAllowed;  // "/private/x"
    };
    TestRoute moved = Text(301, "");
    moved.headers["Location"] = "/elsewhere.txt";
    // The 404 body forbids everything, so a page allowed there shows that the body of such an
    // answer is not read as rules. The server errors forbid even the page that no rule names.
    const Case cases[] = {
        {"200 with rules", Text(200, "User-agent: *\nDisallow: /private\n"), true, false},
        {"404: no rules", Text(404, "User-agent: *\nDisallow: /\n"), true, true},
        {"403: no rules", Text(403, ""), true, true},
        {"500: nothing", Text(500, ""), false, false},
        {"503: nothing", Text(503, ""), false, false},
        {"a redirect is followed", moved, true, false},
    };
    for (const Case& c : cases) {
        // A new server and a new cache for each case, so that no answer is carried over and the
        // request count starts at 0.
        TestHttpServer server;
        server.Route("/robots.txt", c.answer);
        server.Route("/elsewhere.txt", Text(200, "User-agent: *\nDisallow: /private\n"));
        std::stop_source stop;
        RobotsCache robots(Obeying(server), stop.get_token());
        EXPECT_EQ(robots.Allows(server.Url("/page")), c.pageAllowed) << c.what;
        EXPECT_EQ(robots.Allows(server.Url("/private/x")), c.privateAllowed) << c.what;
        // Two questions were asked, and the second was answered from the first one's fetch.
        EXPECT_EQ(server.RequestCount("/robots.txt"), 1) << c.what;
    }
}

TEST(RobotsCache, ASiteThatDoesNotAnswerIsDisallowedAndLongRedirectChainsMeanNoRules) {
    {
        // Nothing listens on the server's port once it is gone.
        std::string deadUrl;
        {
            // Lives only long enough to give a URL with a port that was really in use; the end of
            // the block closes it.
            TestHttpServer gone;
            deadUrl = gone.Url("/page");
        }
        ProjectRecord project;
        project.obeyRobots = 1;
        std::stop_source stop;
        RobotsCache robots(project, stop.get_token());
        EXPECT_FALSE(robots.Allows(deadUrl));
    }
    TestHttpServer server;
    // The loop includes kRobotsRedirects itself, so the chain has one redirect more than that
    // number: /robots.txt leads to /hop1, /hop1 to /hop2, and so on.
    for (int i = 0; i <= kRobotsRedirects; ++i) {
        TestRoute hop = Text(302, "");
        hop.headers["Location"] = "/hop" + std::to_string(i + 1);
        server.Route(i == 0 ? "/robots.txt" : "/hop" + std::to_string(i), hop);
    }
    // The end of the chain forbids everything, so an allowed page shows that these rules were not
    // applied.
    server.Route("/hop" + std::to_string(kRobotsRedirects + 1),
                 Text(200, "User-agent: *\nDisallow: /\n"));
    std::stop_source stop;
    RobotsCache robots(Obeying(server), stop.get_token());
    EXPECT_TRUE(robots.Allows(server.Url("/page")));
}

TEST(RobotsCache, ManyThreadsAskingAtOnceMakeOneFetchAndShareItsAnswer) {
    TestHttpServer server;
    TestRoute slow = Text(200, "User-agent: *\nDisallow: /no\n");
    // Keeps the first fetch open long enough for the other threads to ask while it is still under
    // way.
    slow.headerDelayMs = 300;
    server.Route("/robots.txt", slow);
    std::stop_source stop;
    RobotsCache robots(Obeying(server), stop.get_token());
    std::atomic<int> allowed{0};
    std::atomic<int> refused{0};
    {
        // The end of this block joins the threads, so both counts are final when they are checked.
        std::vector<std::jthread> askers;
        for (int i = 0; i < 8; ++i) {
            askers.emplace_back([&, i] {
                // Of the eight threads, four ask for the allowed path and four for the forbidden
                // one. They share one fetch, but each gets the verdict for its own path.
                const bool mayLoad = robots.Allows(server.Url(i % 2 == 0 ? "/yes" : "/no"));
                ++(mayLoad ? allowed : refused);
            });
        }
    }
    EXPECT_EQ(allowed.load(), 4);
    EXPECT_EQ(refused.load(), 4);
    EXPECT_EQ(server.RequestCount("/robots.txt"), 1);
}

TEST(RobotsCache, TheQuestionThatDoesNotWaitStartsTheFetchAndTellsWhenItIsIn) {
    TestHttpServer server;
    TestRoute slow = Text(200, "User-agent: *\nDisallow: /no\nCrawl-delay: 1.5\n");
    slow.headerDelayMs = 200;
    server.Route("/robots.txt", slow);
    std::atomic<int> answers{0};
    std::stop_source stop;
    // The callback counts answers that have come in. The counter is declared before the cache and
    // so outlives it.
    RobotsCache robots(Obeying(server), stop.get_token(), [&answers] { ++answers; });
    // The first question starts the fetch and returns without a verdict; the second finds it under
    // way and starts no other, as the request count at the end shows.
    EXPECT_EQ(robots.AllowsNow(server.Url("/no")), std::nullopt);
    EXPECT_EQ(robots.AllowsNow(server.Url("/yes")), std::nullopt);
    EXPECT_EQ(robots.CrawlDelayMs("127.0.0.1"), std::nullopt);
    // Waits for the callback rather than for a fixed time; from then on the same questions have a
    // verdict.
    ASSERT_TRUE(WaitFor([&answers] { return answers.load() == 1; }, 10s));
    EXPECT_EQ(robots.AllowsNow(server.Url("/no")), false);
    EXPECT_EQ(robots.AllowsNow(server.Url("/yes")), true);
    // The 1.5 seconds of the file come back as 1500 milliseconds. The delay is asked for by host
    // name without the port.
    EXPECT_EQ(robots.CrawlDelayMs("127.0.0.1"), 1500);
    EXPECT_EQ(robots.CrawlDelayMs("other.example"), std::nullopt);
    EXPECT_EQ(server.RequestCount("/robots.txt"), 1);
}

TEST(RobotsCache, AFileIsReadUpToItsSizeLimit) {
    TestHttpServer server;
    std::string text = "User-agent: *\nDisallow: /early\n";
    // Fills the file with one long comment line so that the limit falls inside the second rule.
    // The filler ends 4 bytes before the limit and the line break takes one, so only the 3 bytes
    // "Dis" of the last line are read, which is no rule.
    text += std::string(kRobotsBytes - text.size() - 4, '#') + "\nDisallow: /late\n";
    server.Route("/robots.txt", Text(200, text));
    std::stop_source stop;
    RobotsCache robots(Obeying(server), stop.get_token());
    EXPECT_FALSE(robots.Allows(server.Url("/early")));
    EXPECT_TRUE(robots.Allows(server.Url("/late")));
}

TEST(RobotsCache, WithoutTheSettingNothingIsFetchedAndAllIsAllowed) {
    TestHttpServer server;
    server.Route("/robots.txt", Text(200, "User-agent: *\nDisallow: /\n"));
    ProjectRecord project = Obeying(server);
    // The server does hold a file that forbids everything, so a fetch made by mistake would show
    // in the verdicts as well as in the count.
    project.obeyRobots = 0;
    std::stop_source stop;
    RobotsCache robots(project, stop.get_token());
    EXPECT_TRUE(robots.Allows(server.Url("/page")));
    EXPECT_EQ(robots.AllowsNow(server.Url("/page")), true);
    EXPECT_EQ(server.RequestCount("/robots.txt"), 0);
}

TEST(RobotsCache, TheStartSitesFetchCarriesTheProjectsCredentials) {
    TestHttpServer server;
    // An empty file has no rules, so the page is allowed and the test is only about the request.
    server.Route("/robots.txt", Text(200, ""));
    ProjectRecord project = Obeying(server);
    project.username = "user";
    project.password = "secret";
    std::stop_source stop;
    RobotsCache robots(project, stop.get_token());
    EXPECT_TRUE(robots.Allows(server.Url("/page")));
    const std::vector<RecordedRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // Looks the header up in lower case and checks only that it was sent, not its value.
    EXPECT_EQ(requests[0].headers.count("authorization"), 1u);
}

TEST(RobotsCache, TheGroupOfTheProgramsUserAgentApplies) {
    // The identity is shared by the whole process, so it is kept here and put back below for the
    // tests that run after this one.
    const RequestIdentity before = CurrentRequestIdentity();
    UseRequestIdentity(RequestIdentity{"Harvester/2.0 (test)", before.proxy});
    TestHttpServer server;
    // The group for all agents forbids every path. /page is allowed only because the named group
    // replaces that one instead of adding to it, and "harvester" matches "Harvester/2.0 (test)"
    // despite the capital and the version.
    server.Route("/robots.txt", Text(200,
                                     "User-agent: *\nDisallow: /\n\n"
                                     "User-agent: harvester\nDisallow: /mine\n"));
    std::stop_source stop;
    {
        RobotsCache robots(Obeying(server), stop.get_token());
        EXPECT_TRUE(robots.Allows(server.Url("/page")));
        EXPECT_FALSE(robots.Allows(server.Url("/mine")));
    }
    UseRequestIdentity(before);
    const std::vector<RecordedRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].headers.at("user-agent"), "Harvester/2.0 (test)");
}

TEST(RobotsCache, AStopEndsTheWaitForAnAnswer) {
    TestHttpServer server;
    TestRoute hanging;
    // The server never completes this answer, so the threads below can return only through the
    // stop.
    hanging.hang = true;
    server.Route("/robots.txt", hanging);
    std::stop_source stop;
    RobotsCache robots(Obeying(server), stop.get_token());
    // Declared before the two threads, which are joined first when the test ends, so they do not
    // outlive what they use.
    std::atomic<bool> returned{false};
    std::jthread asker([&] {
        (void)robots.Allows(server.Url("/page"));
        returned = true;
    });
    // Asks only once the fetch is open, so it waits for a fetch that another thread started. No
    // flag tells of its return; if the stop did not wake it, the join at the end would hang.
    std::jthread waiter([&] {
        ASSERT_TRUE(WaitFor([&server] { return server.RequestCount("/robots.txt") == 1; }, 10s));
        (void)robots.Allows(server.Url("/other"));
    });
    ASSERT_TRUE(WaitFor([&server] { return server.RequestCount("/robots.txt") == 1; }, 10s));
    stop.request_stop();
    EXPECT_TRUE(WaitFor([&returned] { return returned.load(); }, 5s));
}

// With one connection to a host, the robots.txt fetch waits for the place another request of
// the run holds, and the requests after it wait for the fetch's place in turn.
TEST(RobotsCache, TheFetchTakesAPlaceAtItsHost) {
    TestHttpServer server;
    server.Route("/robots.txt", Text(200, "User-agent: *\nDisallow: /no\n"));
    std::stop_source stop;
    HostLimiter hosts(HostLimits{.connections = 1});
    // The two empty arguments leave out the optional callbacks; the limiter is passed by pointer
    // and declared first, so it outlives the cache.
    RobotsCache robots(Obeying(server), stop.get_token(), {}, {}, &hosts);
    // Taken under the key the cache also uses for this server. Under a different key the two would
    // not compete for the single connection.
    HostLimiter::Place held = hosts.Take(HostKeyOf(server.Url("/")), stop.get_token());
    std::atomic<bool> answered{false};
    std::jthread asker([&] {
        EXPECT_FALSE(robots.Allows(server.Url("/no")));
        answered = true;
    });
    std::this_thread::sleep_for(150ms);
    // No request has reached the server, so the fetch waits for its place before it sends
    // anything.
    EXPECT_EQ(server.RequestCount("/robots.txt"), 0);
    EXPECT_FALSE(answered.load());
    held.Release();
    EXPECT_TRUE(WaitFor([&] { return answered.load(); }, 5s));
    EXPECT_EQ(server.RequestCount("/robots.txt"), 1);
    // The fetch gave its place back.
    EXPECT_TRUE(hosts.Take(HostKeyOf(server.Url("/")), stop.get_token()));
}

}  // namespace
