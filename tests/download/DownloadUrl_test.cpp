// The download URL: credentials before the host, for the start URL's origin only (scheme,
// host and port).
#include <gtest/gtest.h>

#include "SchedulerFixture.h"
#include "download/DownloadUrl.h"
#include "store/ProjectRecord.h"

namespace {

// Checks the rewriting of download URLs at two levels. A table of cases and a separate test for an
// https start compare the exact text that MakeDownloadUrl returns. The last test runs the
// scheduler against two local HTTP servers and looks at the Authorization headers that arrive, so
// it also covers the way from the project's credentials to the request.
struct UrlCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits or underscores.
    const char* label;
    const char* fileUrl;
    // Empty user and password together leave the URL as it is; one alone is enough to insert both,
    // with the colon kept: "" and "pw" give ":pw@".
    const char* user;
    const char* password;
    const char* expected;
};

class DownloadUrlTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(DownloadUrlTest, InsertsCredentialsOnlyWhereTheyBelong) {
    const UrlCase& c = GetParam();
    // The start URL names no port, which means 80 for http: a file URL with ":80" therefore
    // matches and keeps its port text, while ":8080" does not.
    EXPECT_EQ(MakeDownloadUrl(c.fileUrl, "http://site.test/index.html", c.user, c.password),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadUrlTest,
    ::testing::Values(
        UrlCase{"NoCredentials", "http://site.test/a.jpg", "", "", "http://site.test/a.jpg"},
        UrlCase{"Both", "http://site.test/a.jpg", "ann", "pw", "http://ann:pw@site.test/a.jpg"},
        UrlCase{"OnlyUser", "http://site.test/a.jpg", "ann", "", "http://ann:@site.test/a.jpg"},
        UrlCase{"OnlyPassword", "http://site.test/a.jpg", "", "pw", "http://:pw@site.test/a.jpg"},
        UrlCase{"AlreadyThere", "http://ann:pw@site.test/a.jpg", "ann", "pw",
                "http://ann:pw@site.test/a.jpg"},
        UrlCase{"OtherHost", "http://cdn.test/a.jpg", "ann", "pw", "http://cdn.test/a.jpg"},
        UrlCase{"DefaultPortWritten", "http://site.test:80/a.jpg", "ann", "pw",
                "http://ann:pw@site.test:80/a.jpg"},
        UrlCase{"OtherPort", "http://site.test:8080/a.jpg", "ann", "pw",
                "http://site.test:8080/a.jpg"},
        UrlCase{"OtherScheme", "https://site.test/a.jpg", "ann", "pw", "https://site.test/a.jpg"},
        UrlCase{"Ftp", "ftp://site.test/a.jpg", "ann", "pw", "ftp://site.test/a.jpg"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(DownloadUrl, SecureStartNeverSendsCredentialsInClear) {
    const char* start = "https://site.test/index.html";
    // The host is the same, but http differs from the start's https, so the URL must come back
    // unchanged.
    EXPECT_EQ(MakeDownloadUrl("http://site.test/a.jpg", start, "ann", "pw"),
              "http://site.test/a.jpg");
    EXPECT_EQ(MakeDownloadUrl("ftp://site.test/a.jpg", start, "ann", "pw"),
              "ftp://site.test/a.jpg");
    EXPECT_EQ(MakeDownloadUrl("https://site.test/a.jpg", start, "ann", "pw"),
              "https://ann:pw@site.test/a.jpg");
}

}  // namespace

namespace {

// Downloads from another port of the start host carry no credentials.
TEST_F(SchedulerTest, CredentialsStayWithTheStartOrigin) {
    // Both servers run at once, so they differ in port.
    TestHttpServer otherPort;
    Project().username = "ann";
    Project().password = "secret";
    TestRoute file;
    file.contentType = "application/octet-stream";
    file.body = "bytes";
    m_server.Route("/own.bin", file);
    otherPort.Route("/foreign.bin", file);
    AddFileRow(1, m_server.Url("/own.bin"));
    AddFileRow(2, otherPort.Url("/foreign.bin"));
    ASSERT_TRUE(RunToTheEnd());
    // The loops below would pass on an empty request list, so first make sure that each server was
    // asked for its file.
    ASSERT_EQ(m_server.RequestCount("/own.bin"), 1);
    ASSERT_EQ(otherPort.RequestCount("/foreign.bin"), 1);
    for (const RecordedRequest& request : m_server.Requests())
        EXPECT_EQ(request.headers.count("authorization"), 1u) << request.target;
    for (const RecordedRequest& request : otherPort.Requests())
        EXPECT_EQ(request.headers.count("authorization"), 0u) << request.target;
}

}  // namespace
