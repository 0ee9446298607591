// The run's cookie jar: the requests made while it is in use share its cookies, a page load's
// cookie reaches the next blocking request, a new jar starts empty (plus its file), and
// without a jar no cookie is kept or sent.
#include "platform/CookieJar.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "platform/Network.h"
#include "platform/TransferLoop.h"
#include "support/TempDataDir.h"
#include "support/TestHttpServer.h"
#include "support/WaitFor.h"

namespace {

class CookieJarTest : public testing::Test {
  protected:
    CookieJarTest() {
        TestRoute set;
        set.body = "<p>set</p>";
        set.headers["Set-Cookie"] = "gate=open; Path=/";
        m_server.Route("/set", set);
        TestRoute gated;
        gated.contentType = "application/octet-stream";
        gated.body = "inside";
        gated.requiredCookie = "gate=open";
        m_server.Route("/gated", gated);
    }

    // Whether the gate opens to a download request now.
    bool GateOpens() const {
        const std::shared_ptr<HttpSession> session = HttpSession::Open();
        return session->OpenUrl(m_server.Url("/gated")) != nullptr;
    }

    // A page load of "/set", waited for.
    void LoadSetPage() const {
        TransferLoop loop;
        std::optional<PageResult> result;
        const std::unique_ptr<PageFetch> fetch = PageFetch::Start(
            m_server.Url("/set"), [&](PageResult page) { result = std::move(page); }, loop);
        ASSERT_NE(fetch, nullptr);
        ASSERT_TRUE(WaitHandlingEvents([&] { return result.has_value(); }));
        EXPECT_EQ(result->status, 200);
    }

    TestHttpServer m_server;
};

TEST_F(CookieJarTest, APageLoadsCookieOpensTheGateForTheRestOfTheRunOnly) {
    bool fileRead = false;
    {
        const UsedCookieJar run(CookieJar::Open("", fileRead));
        EXPECT_TRUE(fileRead);
        EXPECT_FALSE(GateOpens());
        LoadSetPage();
        EXPECT_TRUE(GateOpens());
    }
    EXPECT_FALSE(GateOpens());  // no jar: nothing kept
    const UsedCookieJar next(CookieJar::Open("", fileRead));
    EXPECT_FALSE(GateOpens());  // a new run starts empty
}

TEST_F(CookieJarTest, WithoutAJarNoCookieIsStoredOrSent) {
    LoadSetPage();
    EXPECT_FALSE(GateOpens());
    for (const RecordedRequest& request : m_server.Requests())
        EXPECT_EQ(request.headers.count("cookie"), 0u) << request.target;
}

TEST_F(CookieJarTest, AFilesCookiesAreInTheJarFromTheStartAndAMissingFileIsTold) {
    TempDataDir dir(false);
    const std::string path = dir.file("cookies.txt");
    std::ofstream(path) << "# Netscape HTTP Cookie File\n"
                        << "127.0.0.1\tFALSE\t/\tFALSE\t0\tgate\topen\n";
    bool fileRead = false;
    {
        const UsedCookieJar run(CookieJar::Open(path, fileRead));
        EXPECT_TRUE(fileRead);
        EXPECT_TRUE(GateOpens());
    }
    const UsedCookieJar run(CookieJar::Open(dir.file("none.txt"), fileRead));
    EXPECT_FALSE(fileRead);
    EXPECT_FALSE(GateOpens());
}

}  // namespace
