// fennwick-cli and the per-host limits on a site of slow pages and pictures: the same rows
// and files with or without them, never more requests in flight at the host than
// --host-connections allows, and never less than --host-delay-ms between two starts; a
// robots.txt Crawl-delay spaces the starts the same way, but only when robots.txt is obeyed.
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "CliFixture.h"
#include "store/ProjectTables.h"
#include "support/TestHttpServer.h"

namespace {

using namespace std::chrono_literals;

// The server answers every page and picture after this long, so that requests overlap.
constexpr int kAnswerDelayMs = 80;

struct RunResult {
    std::map<std::string, std::string> links;
    std::map<std::string, std::string> files;
    std::map<std::string, std::uintmax_t> local;
    std::vector<RecordedRequest> requests;  // the server saw these during the run
};

class CliHostLimitsTest : public CliTest {
  protected:
    // Three pages, each with picturesPerPage pictures of its own.
    void ServeSite(int picturesPerPage) {
        std::string index = "<a href='/a.html'>a</a><a href='/b.html'>b</a>";
        for (const std::string page : {"index", "a", "b"}) {
            std::string html = page == "index" ? index : std::string();
            for (int i = 0; i < picturesPerPage; ++i) {
                const std::string picture = "/pics/" + page + std::to_string(i) + ".jpg";
                html += "<img src='" + picture + "'>";
                TestRoute route;
                route.contentType = "image/jpeg";
                route.body = std::string(2000 + 100 * i, 'p');
                route.headerDelayMs = kAnswerDelayMs;
                m_server.Route(picture, route);
            }
            TestRoute route;
            route.body = html;
            route.headerDelayMs = kAnswerDelayMs;
            m_server.Route(page == "index" ? "/" : "/" + page + ".html", route);
        }
    }

    void ServeRobots(const std::string& rules) {
        TestRoute route;
        route.contentType = "text/plain";
        route.body = rules;
        m_server.Route("/robots.txt", route);
    }

    // A new project on the site in a data directory of its own, with the options given; the
    // size limit makes every picture a size check (HEAD) before its download.
    RunResult Run(const std::string& name, const std::vector<std::string>& options) {
        const std::size_t before = m_server.Requests().size();
        const std::string data = NewDataDir(name);
        std::vector<std::string> args = {
            "--data-dir", data, "new",      "s",    m_server.Url("/"), "--dir", File(name + "-dl"),
            "--min-kb",   "1",  "--max-kb", "1000", "--downloads",     "8",     "--crawlers",
            "4"};
        args.insert(args.end(), options.begin(), options.end());
        const CliResult result = RunCli(args, Home());
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        RunResult run;
        StoreView store(data);
        run.links = store.Rows(LinkTableName("s"), true);
        run.files = store.Rows(FileTableName("s"), false);
        run.local = FilesUnder(File(name + "-dl"));
        const std::vector<RecordedRequest> requests = m_server.Requests();
        run.requests.assign(requests.begin() + static_cast<std::ptrdiff_t>(before), requests.end());
        return run;
    }

    TestHttpServer m_server;
};

void ExpectSameRows(const RunResult& run, const RunResult& expected) {
    EXPECT_EQ(run.links, expected.links);
    EXPECT_EQ(run.files, expected.files);
    EXPECT_EQ(run.local, expected.local);
    EXPECT_EQ(run.requests.size(), expected.requests.size());
}

// The run without its robots.txt request, which goes out before the file's Crawl-delay is known.
RunResult WithoutRobotsTxt(RunResult run) {
    std::erase_if(run.requests,
                  [](const RecordedRequest& request) { return request.target == "/robots.txt"; });
    return run;
}

std::vector<std::chrono::steady_clock::time_point> SortedStarts(const RunResult& run) {
    std::vector<std::chrono::steady_clock::time_point> starts;
    for (const RecordedRequest& request : run.requests)
        starts.push_back(request.at);
    std::sort(starts.begin(), starts.end());
    return starts;
}

// 10 s scaled by the tests' 0.02.
constexpr auto kGap = 200ms;
// The server sees a request some time after it left, and that time varies (a loaded machine
// adds to it): each gap gets leeway for it, and the whole span, where those times cancel out,
// must hold every gap. The first request also waits for curl's start in a new process, which
// under a sanitizer can take longer than the leeway: its gap only has to show the spacing
// (without it the starts come milliseconds apart), and the span is taken from the second.
constexpr auto kWay = 80ms;

void ExpectStartsAtLeastTheGapApart(const RunResult& run) {
    const std::vector<std::chrono::steady_clock::time_point> starts = SortedStarts(run);
    ASSERT_GE(starts.size(), 9u);  // pages, HEADs and downloads
    EXPECT_GE(starts[1] - starts[0], kGap / 4);
    for (std::size_t i = 2; i < starts.size(); ++i)
        EXPECT_GE(starts[i] - starts[i - 1], kGap - kWay) << i;
    EXPECT_GE(starts.back() - starts[1], kGap * static_cast<int>(starts.size() - 2) - kWay);
}

// Without a delay the same site's requests start closer together than the gap allows.
void ExpectSomeStartsCloserThanTheGap(const RunResult& run) {
    const std::vector<std::chrono::steady_clock::time_point> starts = SortedStarts(run);
    std::chrono::nanoseconds closest = kGap;
    for (std::size_t i = 1; i < starts.size(); ++i)
        closest = std::min<std::chrono::nanoseconds>(closest, starts[i] - starts[i - 1]);
    EXPECT_LT(closest, kGap - kWay);
}

TEST_F(CliHostLimitsTest, AtMostTheAllowedRequestsAreInFlightAtTheHost) {
    ServeSite(6);
    const RunResult free = Run("free", {});
    ASSERT_EQ(free.local.size(), 18u);
    for (const auto& [url, status] : free.files)
        EXPECT_EQ(status, "O") << url;
    // Without a limit the crawlers, size checks and downloads overlap well beyond two.
    EXPECT_GT(MostRequestsAtOnce(free.requests), 2);

    const RunResult limited = Run("limited", {"--host-connections", "2"});
    ExpectSameRows(limited, free);
    EXPECT_LE(MostRequestsAtOnce(limited.requests), 2);
}

TEST_F(CliHostLimitsTest, TwoStartsAtTheHostAreAtLeastTheDelayApart) {
    ServeSite(2);
    const RunResult free = Run("free", {});
    const RunResult spaced = Run("spaced", {"--host-delay-ms", "10000"});
    ExpectSameRows(spaced, free);
    ExpectStartsAtLeastTheGapApart(spaced);
    ExpectSomeStartsCloserThanTheGap(free);
}

TEST_F(CliHostLimitsTest, ARobotsTxtCrawlDelaySpacesTheStartsOnlyWhenRobotsTxtIsObeyed) {
    ServeSite(2);
    ServeRobots("User-agent: *\nCrawl-delay: 10\n");  // 10 s, like --host-delay-ms 10000
    const RunResult ignoring = Run("ignoring", {});
    EXPECT_EQ(m_server.RequestCount("/robots.txt"), 0);
    ExpectSomeStartsCloserThanTheGap(ignoring);

    const RunResult obeying = Run("obeying", {"--obey-robots"});
    EXPECT_EQ(m_server.RequestCount("/robots.txt"), 1);
    const RunResult site = WithoutRobotsTxt(obeying);
    ExpectSameRows(site, ignoring);
    ExpectStartsAtLeastTheGapApart(site);
}

}  // namespace
