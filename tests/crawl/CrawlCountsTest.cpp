// The crawl as the status bar shows it: the page a crawler waits on counts as in work, and
// every walked page counts once; a page that fails is not walked.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "CrawlHarness.h"
#include "run/RunContext.h"
#include "support/TestHttpServer.h"
#include "support/WaitFor.h"

namespace {

using namespace std::chrono_literals;

}  // namespace

TEST(CrawlCounts, APageInWorkAndThePagesWalkedAreCounted) {
    TestHttpServer site;
    site.Page("/index.htm", "<a href='/slow.htm'>s</a><a href='/gone.htm'>g</a>");
    TestRoute slow;
    slow.body = "<a href='/last.htm'>l</a>";
    slow.headerDelayMs = 600;
    site.Route("/slow.htm", slow);
    TestRoute gone;
    gone.status = 500;
    site.Route("/gone.htm", gone);
    site.Page("/last.htm", "<p>end</p>");
    CrawlHarness crawl;
    crawl.Prepare(site.Url("/index.htm")).depth = 5;
    RunStatus& status = crawl.Run().status;
    status.pagesWalked = 99;  // from an earlier run: a new run counts from zero
    crawl.Start(1);
    EXPECT_TRUE(WaitFor([&] { return site.RequestCount("/slow.htm") > 0; }));
    // The slow page holds the one crawler: in work, not yet walked.
    EXPECT_EQ(status.pagesInWork.load(), 1);
    EXPECT_LE(status.pagesWalked.load(), 1);
    ASSERT_TRUE(crawl.WaitUntilOver());
    EXPECT_EQ(status.pagesInWork.load(), 0);
    EXPECT_EQ(status.pagesWalked.load(), 3);  // index, slow and last; gone (500) failed
}

TEST(CrawlCounts, AStopLeavesNoPageInWork) {
    TestHttpServer site;
    TestRoute slow;
    slow.body = "<p>late</p>";
    slow.headerDelayMs = 5000;
    site.Route("/index.htm", slow);
    CrawlHarness crawl;
    crawl.Prepare(site.Url("/index.htm"));
    crawl.Start(1);
    RunStatus& status = crawl.Run().status;
    EXPECT_TRUE(WaitFor([&] { return status.pagesInWork.load() == 1; }));
    crawl.Stop();
    EXPECT_EQ(status.pagesInWork.load(), 0);
    EXPECT_EQ(status.pagesWalked.load(), 0);
}
