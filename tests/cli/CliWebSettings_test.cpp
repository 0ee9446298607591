// fennwick-cli and the settings for today's web: the sheet's Web options stored by new and
// settings, and the User-Agent and proxy of the settings file and the command line reaching
// the loopback server.
#include <filesystem>
#include <fstream>

#include "CliFixture.h"
#include "platform/AgentName.h"
#include "support/TestHttpServer.h"

namespace {

// Runs the program against a loopback server whose request list grows over the whole test; m_seen
// marks where the next run's requests begin, so several runs can share one server and still be
// told apart.
class CliWebTest : public CliTest {
  protected:
    // Replaces the whole settings file, since the stream truncates it: a second call leaves
    // nothing of the lines from the first.
    void WriteSettings(const std::string& lines) const {
        const std::string config = Home() + "/.config/QJ fennwick";
        std::filesystem::create_directories(config);
        std::ofstream(config + "/QJ fennwick.conf") << "[Settings]\n" << lines;
    }

    // Runs a new project on url (one page, nothing to download) and returns what the server
    // saw of its first request.
    RecordedRequest FirstRequest(std::vector<std::string> args, const std::string& url) {
        // The counter gives each run a project name of its own: s1, s2 and so on.
        const std::vector<std::string> run = {"new", "s" + std::to_string(++m_projects), url,
                                              "--dir", File("dl")};
        // The caller's options end up before the command, as in "--user-agent Other/1 new s3 ...".
        args.insert(args.end(), run.begin(), run.end());
        const CliResult result = Cli(args);
        EXPECT_EQ(result.status, 0) << result.err;
        const std::vector<RecordedRequest> requests = m_server.Requests();
        EXPECT_GT(requests.size(), m_seen);
        // The expectation above records a failure but does not return, so this keeps the index
        // below within the list.
        if (requests.size() <= m_seen)
            return {};
        // If the first run made one request, m_seen is 1 afterwards and the second run's first
        // request is requests[1].
        const RecordedRequest first = requests[m_seen];
        m_seen = requests.size();
        return first;
    }

    TestHttpServer m_server;
    int m_projects = 0;
    size_t m_seen = 0;  // requests of the runs before
};

}  // namespace

TEST_F(CliWebTest, TheWebOptionsAreStoredAndChangeOnlyWhatIsGiven) {
    // The file has to exist, because new refuses a --cookies-file path that does not.
    std::ofstream(File("cookies.txt")) << "# Netscape HTTP Cookie File\n";
    ASSERT_EQ(Cli({"new", "p", "http://127.0.0.1:9/", "--no-run", "--responsive-pictures",
                   "--obey-robots", "--host-connections", "200", "--host-delay-ms", "600000",
                   "--no-cookies", "--cookies-file", File("cookies.txt")})
                  .status,
              0);
    {
        // This view ends with its block, before the settings command below changes the same
        // project.
        StoreView store(Data());
        const ProjectRecord p = store.Project("p");
        EXPECT_EQ(p.responsivePictures, 1);
        EXPECT_EQ(p.obeyRobots, 1);
        EXPECT_EQ(p.hostConnections, 200);
        EXPECT_EQ(p.hostDelayMs, 600000);
        EXPECT_EQ(p.cookies, 0);
        EXPECT_EQ(p.cookiesFile, File("cookies.txt"));
    }
    // Three options change (obeyRobots 1 to 0, hostConnections 200 to 0, cookies 0 to 1); the
    // other three are left out and must keep their values from new.
    const CliResult result =
        Cli({"settings", "p", "--no-obey-robots", "--host-connections", "0", "--cookies"});
    ASSERT_EQ(result.status, 0) << result.err;
    StoreView store(Data());
    const ProjectRecord p = store.Project("p");
    EXPECT_EQ(p.responsivePictures, 1);
    EXPECT_EQ(p.obeyRobots, 0);
    EXPECT_EQ(p.hostConnections, 0);
    EXPECT_EQ(p.hostDelayMs, 600000);
    EXPECT_EQ(p.cookies, 1);
    EXPECT_EQ(p.cookiesFile, File("cookies.txt"));
}

TEST_F(CliWebTest, ANewProjectHasTheWebDefaults) {
    // With no web option given, cookies are the one setting that starts switched on.
    ASSERT_EQ(Cli({"new", "p", "http://127.0.0.1:9/", "--no-run"}).status, 0);
    StoreView store(Data());
    const ProjectRecord p = store.Project("p");
    EXPECT_EQ(p.responsivePictures, 0);
    EXPECT_EQ(p.obeyRobots, 0);
    EXPECT_EQ(p.hostConnections, 0);
    EXPECT_EQ(p.hostDelayMs, 0);
    EXPECT_EQ(p.cookies, 1);
    EXPECT_EQ(p.cookiesFile, "");
}

TEST_F(CliWebTest, AMissingCookiesFileIsRefusedAndNothingIsStored) {
    const CliResult result =
        Cli({"new", "p", "http://127.0.0.1:9/", "--no-run", "--cookies-file", File("none.txt")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "fennwick-cli: --cookies-file: The cookies file does not exist!\n");
    // An empty list shows that the refusal came before the project was stored.
    EXPECT_EQ(Cli({"list"}).out, "");
}

TEST_F(CliWebTest, TheUserAgentOfTheSettingsAndOfTheOptionReachTheServer) {
    m_server.Page("/", "<p>nothing</p>");
    // No settings file has been written yet, so the built-in name is expected.
    EXPECT_EQ(FirstRequest({}, m_server.Url("/")).headers["user-agent"], kAgentName);
    WriteSettings("UserAgent=Harvester/2.0 (test)\n");
    EXPECT_EQ(FirstRequest({}, m_server.Url("/")).headers["user-agent"], "Harvester/2.0 (test)");
    // The settings file from the step above is still in place, so this also shows that the option
    // wins over it.
    EXPECT_EQ(FirstRequest({"--user-agent", "Other/1"}, m_server.Url("/")).headers["user-agent"],
              "Other/1");
}

// The server stands in for the proxy: a request through it names the absolute URL.
TEST_F(CliWebTest, TheProxyOfTheSettingsAndOfTheOptionCarryTheRequests) {
    // The .invalid domain is reserved and never resolves, so the request can reach the test server
    // only by way of the proxy.
    const std::string url = "http://site.invalid/start.html";
    // The page is registered under the absolute URL, because that is the target a proxied request
    // carries.
    m_server.Page(url, "<p>through the proxy</p>");
    WriteSettings("Proxy=" + m_server.Url("") + "\n");
    RecordedRequest request = FirstRequest({}, url);
    EXPECT_EQ(request.target, url);
    EXPECT_EQ(request.headers["host"], "site.invalid");

    // The file now names a different port from the test server's, so the request arrives there
    // only if the option overrides the file.
    WriteSettings("Proxy=http://127.0.0.1:9\n");
    request = FirstRequest({"--proxy", m_server.Url("")}, url);
    EXPECT_EQ(request.target, url);
}
