// The download URL: credentials before the host, for the start URL's host only.
#include <gtest/gtest.h>

#include "download/DownloadUrl.h"

namespace {

struct UrlCase {
    const char* label;
    const char* fileUrl;
    const char* user;
    const char* password;
    const char* expected;
};

class DownloadUrlTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(DownloadUrlTest, InsertsCredentialsOnlyWhereTheyBelong) {
    const UrlCase& c = GetParam();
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
        UrlCase{"OtherHost", "http://cdn.test/a.jpg", "ann", "pw", "http://cdn.test/a.jpg"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
