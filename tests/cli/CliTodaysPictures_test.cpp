// fennwick-cli on a page of today's pictures: srcset with width and density descriptors,
// <picture> sources, lazy-loading attributes over a placeholder, and pictures whose server
// asks to slow down (429 with Retry-After). Without --responsive-pictures the rows and the
// requests are those of the plain src pictures; with it the biggest candidates and the lazy
// targets arrive instead of the placeholder. The busy pictures arrive after the waits, which
// use up none of their attempts, and the report lists no failure.
#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>

#include "CliFixture.h"
#include "store/ProjectTables.h"
#include "support/TestHttpServer.h"

namespace {

using namespace std::chrono_literals;
using Rows = std::map<std::string, std::string>;
using Sizes = std::map<std::string, std::uintmax_t>;

// Retry-After: 1 under the tests' timer scale of 0.02.
constexpr auto kScaledRetryAfter = 20ms;

// The answer asking to come back in a second.
TestRoute Busy() {
    TestRoute route;
    route.status = 429;
    route.body = "<html>slow down</html>";
    route.headers["Retry-After"] = "1";
    return route;
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class CliTodaysPicturesTest : public CliTest {
  protected:
    void SetUp() override {
        m_server.Page(
            "/",
            "<img src='/pics/small.jpg' srcset='/pics/small.jpg 300w, /pics/large.jpg 1200w'>"
            "<img src='/pics/a1x.png' srcset='/pics/a1x.png 1x, /pics/a2x.png 2x'>"
            "<picture>"
            "<source srcset='/pics/wide-800.webp 800w, /pics/wide-1600.webp 1600w, "
            "/pics/wide-400.webp 400w'>"
            "<source srcset='/pics/tall.jpg'>"
            "<img src='/pics/fallback.jpg'>"
            "</picture>"
            "<img src='/pics/placeholder.gif' data-src='/pics/lazy-src.jpg'>"
            "<img src='/pics/placeholder.gif' "
            "data-srcset='/pics/lazy-set-1.jpg 1x, /pics/lazy-set-2.jpg 2x'>"
            "<img src='/pics/placeholder.gif' data-original='/pics/lazy-original.jpg'>"
            "<img src='/pics/placeholder.gif' data-lazy-src='/pics/lazy-lazysrc.jpg'>"
            "<img src='/pics/busy.jpg'>"
            "<img src='/pics/busier.jpg'>");
        // Each picture a size of its own, so that the files show which answer they hold.
        std::size_t size = 1000;
        for (const char* name :
             {"small.jpg", "large.jpg", "a1x.png", "a2x.png", "wide-400.webp", "wide-800.webp",
              "wide-1600.webp", "tall.jpg", "fallback.jpg", "placeholder.gif", "lazy-src.jpg",
              "lazy-set-1.jpg", "lazy-set-2.jpg", "lazy-original.jpg", "lazy-lazysrc.jpg"}) {
            m_sizes[name] = size;
            m_server.Route(std::string("/pics/") + name, Picture(size));
            size += 100;
        }
        m_sizes["busy.jpg"] = 2900;
        m_server.RouteSequence("/pics/busy.jpg", {Busy(), Busy(), Picture(2900)});
        // As many answers asking to wait as a download has attempts: had the waits used them
        // up, this picture would fail.
        m_sizes["busier.jpg"] = 3100;
        m_server.RouteSequence("/pics/busier.jpg", {Busy(), Busy(), Busy(), Picture(3100)});
    }

    CliResult Run(const std::vector<std::string>& options) {
        std::vector<std::string> args = {"new",        "s",        m_server.Url("/"),
                                         "--dir",      File("dl"), "--flat",
                                         "--pictures", "--min-kb", "0"};
        args.insert(args.end(), options.begin(), options.end());
        return Cli(args);
    }

    static TestRoute Picture(std::size_t size) {
        TestRoute route;
        route.contentType = "image/jpeg";
        route.body = std::string(size, 'j');
        return route;
    }

    // Each named picture as a row that ended "O", with the start page's row.
    Rows Arrived(const std::vector<std::string>& names) const {
        Rows rows = {{"first", "O"}};
        for (const std::string& name : names)
            rows[m_server.Url(std::string("/pics/") + name)] = "O";
        return rows;
    }
    // Each named picture's local file, of its own size.
    Sizes Local(const std::vector<std::string>& names) const {
        Sizes local;
        for (const std::string& name : names)
            local[name] = m_sizes.at(name);
        return local;
    }
    Rows FileRows() const {
        StoreView store(Data());
        return store.Rows(FileTableName("s"), false);
    }
    std::vector<RecordedRequest> RequestsOf(const std::string& target) const {
        std::vector<RecordedRequest> requests = m_server.Requests();
        std::erase_if(requests, [&](const RecordedRequest& r) { return r.target != target; });
        return requests;
    }
    // The failure sections of the project's report (empty when nothing failed).
    std::string ReportedFailures() const {
        EXPECT_EQ(Cli({"report", "s", File("r.txt")}).status, 0);
        const std::string report = ReadFile(File("r.txt"));
        const std::size_t from =
            std::min(report.find("\r\nFailed links\r\n"), report.find("\r\nFailed files\r\n"));
        return from == std::string::npos ? std::string() : report.substr(from);
    }

    TestHttpServer m_server;
    std::map<std::string, std::size_t> m_sizes;
};

TEST_F(CliTodaysPicturesTest, WithoutTheSettingOnlyThePlainSrcPicturesAreRowsAndRequested) {
    const CliResult result = Run({});
    ASSERT_EQ(result.status, 0) << result.err << result.out;
    const std::vector<std::string> plain = {"small.jpg",       "a1x.png",  "fallback.jpg",
                                            "placeholder.gif", "busy.jpg", "busier.jpg"};
    EXPECT_EQ(FileRows(), Arrived(plain));
    EXPECT_EQ(FilesUnder(File("dl")), Local(plain));
    for (const char* name : {"large.jpg", "a2x.png", "wide-400.webp", "wide-800.webp",
                             "wide-1600.webp", "tall.jpg", "lazy-src.jpg", "lazy-set-1.jpg",
                             "lazy-set-2.jpg", "lazy-original.jpg", "lazy-lazysrc.jpg"})
        EXPECT_EQ(m_server.RequestCount(std::string("/pics/") + name), 0) << name;
    EXPECT_EQ(ReportedFailures(), "");
}

TEST_F(CliTodaysPicturesTest, ResponsivePicturesBringTheBiggestCandidatesAndTheLazyTargets) {
    const CliResult result = Run({"--responsive-pictures"});
    ASSERT_EQ(result.status, 0) << result.err << result.out;
    // An element's src stays a row unless a lazy attribute makes it a placeholder.
    const std::vector<std::string> arrived = {
        "small.jpg",        "large.jpg",    "a1x.png",      "a2x.png",        "wide-1600.webp",
        "tall.jpg",         "fallback.jpg", "lazy-src.jpg", "lazy-set-2.jpg", "lazy-original.jpg",
        "lazy-lazysrc.jpg", "busy.jpg",     "busier.jpg"};
    EXPECT_EQ(FileRows(), Arrived(arrived));
    EXPECT_EQ(FilesUnder(File("dl")), Local(arrived));
    for (const char* name : {"placeholder.gif", "wide-400.webp", "wide-800.webp", "lazy-set-1.jpg"})
        EXPECT_EQ(m_server.RequestCount(std::string("/pics/") + name), 0) << name;
    for (const char* name : {"busy.jpg", "busier.jpg"})
        EXPECT_TRUE(
            Contains(result.out, "Complete  " + m_server.Url(std::string("/pics/") + name) + "\n"))
            << name << "\n"
            << result.out;
    EXPECT_TRUE(Contains(result.out, "13 file(s) downloaded, 0 failed.\n")) << result.out;
    EXPECT_EQ(ReportedFailures(), "");
}

// The client asks again only after the wait: from the moment one answer began to go out (its
// few bytes follow at once, and the client cannot have them before) to the next request the
// server sees at least the scaled Retry-After. The answer's end is stamped only after the
// server's thread has taken its lock again, which under load comes later than the client got
// the answer.
TEST_F(CliTodaysPicturesTest, TheBusyPicturesAreAskedForAgainAfterTheWaitTheServerAskedFor) {
    ASSERT_EQ(Run({"--responsive-pictures"}).status, 0);
    for (const auto& [target, answers] :
         {std::pair<std::string, std::size_t>{"/pics/busy.jpg", 3},
          std::pair<std::string, std::size_t>{"/pics/busier.jpg", 4}}) {
        const std::vector<RecordedRequest> requests = RequestsOf(target);
        ASSERT_EQ(requests.size(), answers) << target;
        for (std::size_t i = 1; i < requests.size(); ++i) {
            EXPECT_EQ(requests[i].method, "GET") << target << " " << i;
            EXPECT_GE(requests[i].at - requests[i - 1].answering, kScaledRetryAfter)
                << target << " " << i;
        }
    }
}

}  // namespace
