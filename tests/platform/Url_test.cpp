// URL cracking, resolution and credential insertion, as tables of cases.
#include <gtest/gtest.h>

#include <utility>

#include "platform/Url.h"

namespace {

struct ResolveCase {
    const char* base;
    const char* reference;
    const char* expected;  // nullptr: no valid result
};

class ResolveUrlTest : public ::testing::TestWithParam<ResolveCase> {};

// A null expectation is handled first, since comparing a string with a null pointer is undefined.
TEST_P(ResolveUrlTest, ResolvesAsABrowserDoes) {
    const ResolveCase& c = GetParam();
    std::optional<std::string> resolved = ResolveUrl(c.base, c.reference);
    if (c.expected == nullptr) {
        // The message is evaluated only when the check fails, which is when resolved holds a
        // value, so the dereference is valid.
        EXPECT_FALSE(resolved.has_value()) << *resolved;
    } else {
        ASSERT_TRUE(resolved.has_value());
        EXPECT_EQ(*resolved, c.expected);
    }
}

// The reference replaces what follows the last slash of the base path: ../g against /b/c/d;p gives
// /b/g, and steps above the root are dropped, so ../../../../g gives /g. Backslashes count as
// slashes, tabs and line breaks vanish even inside the reference, and http:d.htm is relative
// because its scheme is that of the base. An absolute reference resolves even against a base that
// is no URL, while a relative one then has no result.
INSTANTIATE_TEST_SUITE_P(
    Table, ResolveUrlTest,
    ::testing::Values(
        ResolveCase{"http://a/b/c/d;p?q", "g", "http://a/b/c/g"},
        ResolveCase{"http://a/b/c/d;p?q", "../g", "http://a/b/g"},
        ResolveCase{"http://a/b/c/d;p?q", "../../../../g", "http://a/g"},
        ResolveCase{"http://a/b/c/d;p?q", "./g/.", "http://a/b/c/g/"},
        ResolveCase{"http://a/b/c/d;p?q", "/x/./y/../z", "http://a/x/z"},
        ResolveCase{"http://a/b/c/d;p?q", "?y", "http://a/b/c/d;p?y"},
        ResolveCase{"http://a/b/c/d;p?q", "#s", "http://a/b/c/d;p?q#s"},
        ResolveCase{"http://a/b/c/d;p?q", "", "http://a/b/c/d;p?q"},
        ResolveCase{"http://a/b/c?q=1", "d?r=2", "http://a/b/d?r=2"},
        ResolveCase{"https://a/b", "//other.org/x", "https://other.org/x"},
        ResolveCase{"http://a/b/c", "\\x\\y.htm", "http://a/x/y.htm"},
        ResolveCase{"http://a/b/c", "  \t /x\n/y.htm \r\n", "http://a/x/y.htm"},
        ResolveCase{"http://a/b/c", "http:d.htm", "http://a/b/d.htm"},
        ResolveCase{"http://a/b/c", "HTTP://WWW.Example.COM:80", "http://www.example.com/"},
        ResolveCase{"http://a/b/c", "http://a:8080/x", "http://a:8080/x"},
        ResolveCase{"http://[::1]:8080/d/p", "q.htm", "http://[::1]:8080/d/q.htm"},
        ResolveCase{"http://a/b", "x y.htm", "http://a/x%20y.htm"},
        ResolveCase{"file:///tmp/site/index.html", "img/p.jpg", "file:///tmp/site/img/p.jpg"},
        ResolveCase{"http://a/b", "javascript:alert(1)", "javascript:alert(1)"},
        ResolveCase{"http://a/b", "mailto:a@b", "mailto:a@b"},
        ResolveCase{"http://a/b", "http://", nullptr},
        ResolveCase{"http://a/b", "http:///x", nullptr}, ResolveCase{"", "relative.htm", nullptr},
        ResolveCase{"not a url", "http://h/x", "http://h/x"}));

struct CrackCase {
    const char* url;
    // When false, the fields after it are not compared and are just filler.
    bool cracks;
    const char* scheme;
    const char* host;
    // Path and query together, without the fragment; "/" when the URL has no path.
    const char* object;
    int port;
};

class CrackUrlTest : public ::testing::TestWithParam<CrackCase> {};

TEST_P(CrackUrlTest, SplitsCanonicalForm) {
    const CrackCase& c = GetParam();
    std::optional<CrackedUrl> cracked = CrackUrl(c.url);
    // Fatal, so that cracked is known to hold a value before it is dereferenced below.
    ASSERT_EQ(cracked.has_value(), c.cracks);
    if (c.cracks) {
        EXPECT_EQ(cracked->scheme, c.scheme);
        EXPECT_EQ(cracked->host, c.host);
        EXPECT_EQ(cracked->object, c.object);
        EXPECT_EQ(cracked->port, c.port);
    }
}

// The parts come from the canonical form: scheme and host in lower case, dot segments resolved,
// and the scheme's default port filled in. Credentials are left out of the host. An escape is
// decoded where the character needs none, so %7e becomes ~ while %20 stays. A file URL cracks with
// an empty host and port 0, but mailto and javascript do not crack at all.
INSTANTIATE_TEST_SUITE_P(
    Table, CrackUrlTest,
    ::testing::Values(
        CrackCase{"http://www.a.com/x/y.htm?p=1#top", true, "http", "www.a.com", "/x/y.htm?p=1",
                  80},
        CrackCase{"HTTPS://WWW.A.COM", true, "https", "www.a.com", "/", 443},
        CrackCase{"http://a.com:8080/p/../q/./r", true, "http", "a.com", "/q/r", 8080},
        CrackCase{"ftp://files.a.com/pub/f.zip", true, "ftp", "files.a.com", "/pub/f.zip", 21},
        CrackCase{"http://u:pw@a.com/x", true, "http", "a.com", "/x", 80},
        CrackCase{"http://[::1]:81/x", true, "http", "[::1]", "/x", 81},
        CrackCase{"http://a.com/%7euser/a%20b", true, "http", "a.com", "/~user/a%20b", 80},
        CrackCase{"file:///tmp/a.html", true, "file", "", "/tmp/a.html", 0},
        CrackCase{"http://", false, "", "", "", 0}, CrackCase{"http:///x", false, "", "", "", 0},
        CrackCase{"::", false, "", "", "", 0},
        CrackCase{"javascript:alert(1)", false, "", "", "", 0},
        CrackCase{"mailto:a@b", false, "", "", "", 0},
        CrackCase{"relative/path.htm", false, "", "", "", 0},
        CrackCase{"http://exa mple.com/", false, "", "", "", 0},
        CrackCase{"", false, "", "", "", 0}));

// The server key of the per-host limits: the plain way and the full parser give one form.
TEST(HostKeyOf, NamesHostAndPortAlways) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://www.a.com/x", "www.a.com:80"},
        {"http://www.a.com:80/x", "www.a.com:80"},
        {"https://www.a.com/x", "www.a.com:443"},
        {"http://127.0.0.1:8080/p.jpg", "127.0.0.1:8080"},
        {"HTTP://WWW.A.COM/x", "www.a.com:80"},
        {"http://u:pw@a.com/x", "a.com:80"},
        {"ftp://files.a.com/pub/f.zip", "files.a.com:21"},
        {"http://[::1]:81/x", "[::1]:81"},
        {"file:///tmp/a.html", ""},
        {"mailto:a@b", ""},
        {"relative/path.htm", ""},
    };
    for (const auto& [url, key] : cases)
        EXPECT_EQ(HostKeyOf(url), key) << url;
}

TEST(SchemeOf, NumbersTheSchemes) {
    EXPECT_EQ(SchemeOf("http://a/"), SCHEME_HTTP);
    EXPECT_EQ(SchemeOf("HTTPS://a/"), SCHEME_HTTPS);
    EXPECT_EQ(SchemeOf("ftp://a/f"), SCHEME_FTP);
    EXPECT_EQ(SchemeOf("file:///tmp/x.html"), SCHEME_FILE);
    EXPECT_EQ(SchemeOf("mailto:a@b"), SCHEME_MAILTO);
    EXPECT_EQ(SchemeOf("news:comp.lang"), SCHEME_NEWS);
    // Unknown and invalid differ: this text is a URL whose scheme has no number of its own, while
    // the next two are not valid URLs, one for lack of a scheme and the other for lack of a host.
    EXPECT_EQ(SchemeOf("javascript:alert(1)"), SCHEME_UNKNOWN);
    EXPECT_EQ(SchemeOf("/tmp/page.html"), SCHEME_INVALID);
    EXPECT_EQ(SchemeOf("http://"), SCHEME_INVALID);
}

TEST(UrlParts, PathNameAndFragment) {
    // The query and fragment are cut off, but the case of the path is kept, so an extension taken
    // from it may be in capitals.
    EXPECT_EQ(UrlPathName("http://a/d/f.JPG?x=1#y"), "/d/f.JPG");
    EXPECT_EQ(UrlPathName("http://a"), "/");
    EXPECT_EQ(UrlPathName("::"), "");
    // The cut is at the first #, so a later one goes with the fragment.
    EXPECT_EQ(StripFragment("http://a/b#c#d"), "http://a/b");
    EXPECT_EQ(StripFragment("http://a/b"), "http://a/b");
}

struct OriginCase {
    const char* url;
    const char* other;
    bool same;
};

class SameOriginTest : public ::testing::TestWithParam<OriginCase> {};

TEST_P(SameOriginTest, ComparesSchemeHostAndPort) {
    EXPECT_EQ(SameOrigin(GetParam().url, GetParam().other), GetParam().same)
        << GetParam().url << " " << GetParam().other;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SameOriginTest,
    ::testing::Values(OriginCase{"http://A.com/x", "http://a.com/y?z", true},
                      OriginCase{"http://a.com/x", "http://a.com:80/y", true},
                      OriginCase{"https://a.com/x", "https://a.com:443/y", true},
                      OriginCase{"ftp://a.com/x", "ftp://a.com:21/y", true},
                      OriginCase{"http://u:p@a.com/x", "http://a.com/", true},
                      OriginCase{"http://a.com/x", "https://a.com/x", false},
                      OriginCase{"https://a.com/x", "http://a.com:443/x", false},
                      OriginCase{"http://a.com/x", "ftp://a.com/x", false},
                      OriginCase{"http://a.com/x", "http://a.com:8080/x", false},
                      OriginCase{"http://127.0.0.1:81/x", "http://127.0.0.1:82/x", false},
                      OriginCase{"http://a.com/x", "http://www.a.com/x", false},
                      OriginCase{"http://a.com/x", "not a url", false},
                      OriginCase{"mailto:a@b", "mailto:a@b", false}));

struct CredentialsCase {
    const char* url;
    const char* user;
    const char* password;
    const char* expected;
};

class InsertCredentialsTest : public ::testing::TestWithParam<CredentialsCase> {};

TEST_P(InsertCredentialsTest, InsertsBeforeTheHost) {
    const CredentialsCase& c = GetParam();
    EXPECT_EQ(InsertCredentials(c.url, c.user, c.password), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, InsertCredentialsTest,
    ::testing::Values(
        CredentialsCase{"http://a.com/x", "", "", "http://a.com/x"},
        CredentialsCase{"http://a.com/x", "me", "pw", "http://me:pw@a.com/x"},
        CredentialsCase{"http://a.com/x", "me", "", "http://me:@a.com/x"},
        CredentialsCase{"http://a.com/x", "", "pw", "http://:pw@a.com/x"},
        CredentialsCase{"http://me:pw@a.com/x", "me", "pw", "http://me:pw@a.com/x"},
        CredentialsCase{"http://h/a/h", "me", "pw", "http://me:pw@h/a/h"},
        CredentialsCase{"http://WWW.A.com/x", "me", "pw", "http://me:pw@WWW.A.com/x"},
        CredentialsCase{"http://127.0.0.1:81/f", "u", "p", "http://u:p@127.0.0.1:81/f"},
        CredentialsCase{"http://h/x", "a@b.c", "p@evil:80/w#x?",
                        "http://a%40b.c:p%40evil%3A80%2Fw%23x%3F@h/x"},
        CredentialsCase{"http://a%40b:p%3A@h/x", "a@b", "p:", "http://a%40b:p%3A@h/x"},
        CredentialsCase{"not a url", "me", "pw", "not a url"}));

TEST(RequestUrl, EscapesWhatAUrlMayNotHoldAfterTheAuthority) {
    EXPECT_EQ(RequestUrl("http://h:8/a b/\xC3\xBC.htm?q=x y"),
              "http://h:8/a%20b/%C3%BC.htm?q=x%20y");
    // Existing escapes pass through as they are: %20 does not become %2520, and %2e%2e is neither
    // decoded nor resolved as a parent step. This differs from CrackUrl, which canonicalizes.
    EXPECT_EQ(RequestUrl("http://h/a%20b/%2e%2e/c?d=/e&f=%41"),
              "http://h/a%20b/%2e%2e/c?d=/e&f=%41");
    EXPECT_EQ(RequestUrl("http://h/\"<>`{|}^\t\x7F"), "http://h/%22%3C%3E%60%7B%7C%7D%5E%09%7F");
    // With no slash after the host, the question mark ends the authority, and escaping must start
    // from there.
    EXPECT_EQ(RequestUrl("http://u:p@h?x y"), "http://u:p@h?x%20y");
    EXPECT_EQ(RequestUrl("http://h"), "http://h");
}

TEST(CredentialsText, UserColonPasswordAt) {
    EXPECT_EQ(CredentialsText("", ""), "");
    EXPECT_EQ(CredentialsText("u", "p"), "u:p@");
    // Each byte of the UTF-8 text is escaped by itself, so the two-byte letter gives %C3%BC. The
    // colon inside the password becomes %3A, leaving the separator as the one raw colon.
    EXPECT_EQ(CredentialsText("J\xC3\xBCrg en", "a:b"), "J%C3%BCrg%20en:a%3Ab@");
}

}  // namespace

// ParseUrl is the one parse behind SchemeOf, CrackUrl and UrlPathName: the same answers.
class ParseUrlAgrees : public testing::TestWithParam<const char*> {};

// Expected values come from the single functions, so this pins agreement; what the right answers
// are is pinned by the tables above.
TEST_P(ParseUrlAgrees, WithTheSingleQuestions) {
    const std::string url = GetParam();
    const ParsedUrl parsed = ParseUrl(url);
    EXPECT_EQ(parsed.scheme, SchemeOf(url));
    const std::optional<CrackedUrl> cracked = CrackUrl(url);
    // Fatal for the sake of the dereferences below: testing cracked alone is enough once both are
    // known to be present or absent together.
    ASSERT_EQ(parsed.cracked.has_value(), cracked.has_value());
    if (cracked) {
        EXPECT_EQ(parsed.cracked->scheme, cracked->scheme);
        EXPECT_EQ(parsed.cracked->host, cracked->host);
        EXPECT_EQ(parsed.cracked->object, cracked->object);
        EXPECT_EQ(parsed.cracked->port, cracked->port);
    }
    // Compared outside the branch, because the path name must agree for URLs that do not crack as
    // well.
    EXPECT_EQ(parsed.pathName, UrlPathName(url));
}

// Covers the ways the answers can part: URLs that crack, schemes without a host, a missing host,
// plain text and the empty string, plus input that needs rewriting, such as capitals, dot
// segments, a space and backslashes.
INSTANTIATE_TEST_SUITE_P(Urls, ParseUrlAgrees,
                         testing::Values("http://Site.TEST:80/a/../b/c.htm?q=1#top",
                                         "https://site.test:8443", "ftp://h/f.zip",
                                         "file:///tmp/site/a.htm", "mailto:me@site.test",
                                         "javascript:void(0)", "http://", "not a url", "",
                                         "HTTP://[::1]:81/x y", "http:\\\\h\\a\\b.htm",
                                         "gopher://g.test/1", "ws://w.test/s"));
