// Pages from a server that asks to slow down (429 or 503 with Retry-After): the crawler waits
// as asked and loads the page again without using up its attempts.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "CrawlHarness.h"
#include "support/TestHttpServer.h"

namespace {

using Links = std::vector<LinkRowValues>;

TestRoute Busy(int status, std::string retryAfter) {
    TestRoute route;
    route.status = status;
    route.body = "<html><a href='/trap.htm'>not this</a></html>";
    if (!retryAfter.empty())
        route.headers["Retry-After"] = std::move(retryAfter);
    return route;
}

TestRoute PageRoute(std::string html) {
    TestRoute route;
    route.body = std::move(html);
    return route;
}

class SlowDown : public ::testing::Test {
  protected:
    TestHttpServer site;
    CrawlHarness crawl;
};

// A link has three attempts; five slow-down answers before the page still leave it walked.
TEST_F(SlowDown, ThePageIsWalkedAfterTheWaitsTheServerAskedFor) {
    site.Page("/index.htm", "<a href='/busy.htm'>b</a>");
    site.RouteSequence("/busy.htm", {Busy(429, "1"), Busy(429, "1"), Busy(503, "1"), Busy(429, "0"),
                                     PageRoute("<a href='/next.htm'>n</a>")});
    site.Page("/next.htm", "done");
    crawl.Prepare(site.Url("/index.htm"));
    ASSERT_TRUE(crawl.Crawl());
    const Links links = crawl.Links();
    ASSERT_EQ(links.size(), 3u);
    EXPECT_EQ(links[1].url, site.Url("/busy.htm"));
    EXPECT_EQ(links[1].status, "O");
    EXPECT_EQ(links[2].url, site.Url("/next.htm"));
    EXPECT_EQ(site.RequestCount("/busy.htm"), 5);
    EXPECT_EQ(site.RequestCount("/trap.htm"), 0);  // the slow-down answer is never walked

    std::vector<std::chrono::steady_clock::time_point> times;
    for (const RecordedRequest& request : site.Requests())
        if (request.target == "/busy.htm")
            times.push_back(request.at);
    ASSERT_EQ(times.size(), 5u);
    for (std::size_t i = 1; i < 3; ++i)  // one second scaled by the tests' 0.01
        EXPECT_GE(times[i] - times[i - 1], std::chrono::milliseconds(9)) << i;
    EXPECT_EQ(crawl.Run().hosts.Allowed(site.HostPort()), 1);
}

// Without a readable Retry-After the answers are taken as before: a 503 fails each of the
// three attempts, a 429 is an error page taken at its first answer.
TEST_F(SlowDown, AnswersWithoutAReadableWaitAreTakenAsBefore) {
    site.Page("/index.htm", "<a href='/gone.htm'>g</a><a href='/many.htm'>m</a>");
    site.Route("/gone.htm", Busy(503, ""));
    site.Route("/many.htm", Busy(429, "400"));
    crawl.Prepare(site.Url("/index.htm"));
    ASSERT_TRUE(crawl.Crawl());
    EXPECT_EQ(site.RequestCount("/gone.htm"), 3);
    EXPECT_EQ(site.RequestCount("/many.htm"), 1);
    EXPECT_EQ(crawl.Run().hosts.Allowed(site.HostPort()), std::nullopt);
}

}  // namespace
