// The plain way of cracking and resolving URLs (string work, platform/PlainUrl.h) against the
// full parser, byte for byte: over a table of URLs near the edge of the plain form, and over
// every URL and reference of the committed page corpus, on a base with and without a port.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/PageWalk.h"
#include "platform/PageWalkUrls.h"
#include "platform/PlainUrl.h"
#include "platform/Url.h"

namespace {

namespace fs = std::filesystem;

// ParseUrl, CrackUrl, SchemeOf, UrlPathName and PlainPartsOf give what the full parser gives.
void ExpectCracksAsTheFullParser(std::string_view url) {
    const ParsedUrl full = ParseUrlFully(url);
    const ParsedUrl parsed = ParseUrl(url);
    const std::string where = "url \"" + std::string(url) + "\"";
    EXPECT_EQ(parsed.scheme, full.scheme) << where;
    EXPECT_EQ(parsed.pathName, full.pathName) << where;
    EXPECT_EQ(SchemeOf(url), full.scheme) << where;
    EXPECT_EQ(UrlPathName(url), full.pathName) << where;
    const std::optional<CrackedUrl> cracked = CrackUrl(url);
    for (const std::optional<CrackedUrl>* result : {&parsed.cracked, &cracked}) {
        ASSERT_EQ(result->has_value(), full.cracked.has_value()) << where;
        if (!full.cracked)
            continue;
        EXPECT_EQ((*result)->scheme, full.cracked->scheme) << where;
        EXPECT_EQ((*result)->host, full.cracked->host) << where;
        EXPECT_EQ((*result)->object, full.cracked->object) << where;
        EXPECT_EQ((*result)->port, full.cracked->port) << where;
    }
    if (const std::optional<PlainUrlParts> plain = PlainPartsOf(url)) {
        ASSERT_TRUE(full.cracked.has_value()) << where;
        EXPECT_EQ(plain->scheme, full.scheme) << where;
        EXPECT_EQ(plain->schemeName, full.cracked->scheme) << where;
        EXPECT_EQ(plain->host, full.cracked->host) << where;
        EXPECT_EQ(plain->port, full.cracked->port) << where;
        EXPECT_EQ(plain->pathName, full.pathName) << where;
    }
}

// The page's resolver gives what ResolveUrl and UrlPathName give.
void ExpectResolvesAsResolveUrl(const PageUrlResolver& resolver, std::string_view base,
                                std::string_view reference) {
    const std::optional<PageElement> element = resolver.Element(PageElementKind::Anchor, reference);
    const std::optional<std::string> expected = ResolveUrl(base, reference);
    const std::string where = std::string(base) + " + \"" + std::string(reference) + "\"";
    ASSERT_EQ(element.has_value(), expected.has_value()) << where;
    if (!expected)
        return;
    EXPECT_EQ(element->url, *expected) << where;
    EXPECT_EQ(element->pathname, ParseUrlFully(*expected).pathName) << where;
}

const std::vector<std::string> kUrls = {
    "http://site.test/",
    "http://site.test/a/b.htm?q=1&r#f",
    "https://site.test/a/",
    "http://site.test",
    "http://site.test?q",
    "http://site.test#f",
    "http://site.test/?",
    "http://site.test/#",
    "http://site.test/?#",
    "http://site.test/a?b?c#d?e/f",
    "http://site.test:0/",
    "http://site.test:1/",
    "http://site.test:80/",
    "https://site.test:80/",
    "http://site.test:443/",
    "https://site.test:443/",
    "http://site.test:8080/x",
    "http://site.test:18083/x/y.htm",
    "http://site.test:65535/",
    "http://site.test:65536/",
    "http://site.test:99999/",
    "http://site.test:0080/",
    "http://site.test:00/",
    "http://site.test:/",
    "http://site.test:8a/",
    "http://site.test:-1/",
    "http://site.test:+80/",
    "http://site.test:123456/",
    "http://Site.Test/",
    "HTTP://site.test/",
    "Https://site.test/",
    "http://SITE.test:8080/A/B",
    "http://127.0.0.1:18083/index.html",
    "http://127.0.0.1/",
    "http://127.1/",
    "http://0x7f.0.0.1/",
    "http://0177.0.0.1/",
    "http://127.0.0.01/",
    "http://256.0.0.1/",
    "http://1.2.3.4.5/",
    "http://1.2.3/",
    "http://4294967295/",
    "http://3com.test/",
    "http://a.1/",
    "http://a.0x10/",
    "http://[::1]/",
    "http://[::1]:8080/x",
    "http://[2001:DB8::1]/",
    "http://user@site.test/",
    "http://user:pass@site.test:8080/",
    "http://:@site.test/",
    "http://site.test/a%20b",
    "http://site.test/%41",
    "http://site.test/?a=%7e",
    "http://site.test/#%zz",
    "http://site.test/a/./b",
    "http://site.test/a/../b",
    "http://site.test/.",
    "http://site.test/..",
    "http://site.test/a/.",
    "http://site.test/a/..",
    "http://site.test/.a/..b/...",
    "http://site.test/a//b",
    "http://site.test//",
    "http://site.test//a",
    "http://site.test///",
    "http://site.test/a//",
    "http://site.test//a//b?q",
    "http://site.test/a\\b",
    "http://site.test\\a",
    "http://site.test/a?b\\c",
    "http://site.test/\xC3\xA9",
    "http://site.test/?\xC3\xA9",
    "http://site.test/#\xC3\xA9",
    "http://s\xC3\xA9.test/",
    "http://xn--s-bga.test/",
    "http://xn--zz.test/",
    "http://ab--c.test/",
    "http://-a.test/",
    "http://a-.test/",
    "http://a_b.test/",
    "http://.site.test/",
    "http://site.test./",
    "http://site..test/",
    "http:///x",
    "http://",
    "http:page",
    "http:/page",
    "https:page",
    "http://site.test/ a",
    " http://site.test/",
    "http://site.test/\t",
    "http://site.test/a'b",
    "http://site.test/a\"b",
    "http://site.test/a<b>",
    "http://site.test/a{b}|c^`",
    "http://site.test/a[b]",
    "http://site.test/!$&()*+,;=:@~-._",
    "http://site.test/?!$&()*+,;=:@~-._/?",
    "http://site.test/#!$&()*+,;=:@~-._/?",
    "http://site.test/##",
    "http://" + std::string(63, 'a') + ".test/",
    "http://" + std::string(64, 'a') + ".test/",
    "http://" + std::string(250, 'a') + "/",
    "http://" + std::string(260, 'a') + "/",
    "ftp://site.test/x",
    "file:///tmp/x.html",
    "mailto:a@site.test",
    "javascript:void(0)",
    "ws://site.test/",
    "httpx://site.test/",
    "",
    "not a url",
};

TEST(PlainUrl, CracksAsTheFullParser) {
    for (const std::string& url : kUrls)
        ExpectCracksAsTheFullParser(url);
}

// What the fast resolver writes for a test server on a port is plain, so the crawl cracks it
// without the full parser, and the resolver itself resolves on such a base by string work.
TEST(PlainUrl, AcceptsTheCanonicalFormWithAPort) {
    for (const std::string_view url :
         {"http://127.0.0.1:18083/index.html", "http://site.test:8080/a/?q",
          "https://site.test:80/", "http://site.test:0/", "http://site.test:65535/x"}) {
        ASSERT_TRUE(ResolveUrl(url, "").has_value()) << url;
        EXPECT_EQ(*ResolveUrl(url, ""), url);
        EXPECT_TRUE(plain_url::SplitPlainUrl(url).has_value()) << url;
    }
    for (const std::string_view url :
         {"http://site.test:80/", "https://site.test:443/", "http://site.test:0080/",
          "http://site.test:65536/", "http://Site.test/", "http://site.test/a/../b"}) {
        EXPECT_FALSE(plain_url::SplitPlainUrl(url).has_value()) << url;
    }
    const std::optional<plain_url::PlainOrigin> origin =
        plain_url::SplitPlainOrigin("https://site.test:8443/x");
    ASSERT_TRUE(origin.has_value());
    EXPECT_EQ(origin->text, "https://site.test:8443");
    EXPECT_EQ(origin->host, "site.test");
    EXPECT_EQ(origin->port, 8443);
    EXPECT_EQ(plain_url::SplitPlainOrigin("http://site.test/")->port, 80);
}

const std::vector<std::string> kPortBases = {
    "http://site.test:18083/a/index.htm", "http://127.0.0.1:18083/",
    "https://site.test:8443/a/b/?q",      "http://site.test:80/a/",
    "https://site.test:443/a/",           "http://site.test:0/a/",
    "http://site.test:65535/a/",          "http://site.test:65536/a/",
    "http://site.test:0080/a/",           "http://[::1]:8080/a/",
};

// References across origins with ports, from bases with ports.
TEST(PlainUrl, ResolvesOnBasesWithPortsAsResolveUrl) {
    std::vector<std::string> references = kUrls;
    for (const std::string_view reference : {"p.htm",
                                             "../p.htm?q#f",
                                             "/r",
                                             "?q",
                                             "#f",
                                             "",
                                             "//site.test:18083/x",
                                             "//site.test/x",
                                             "http://site.test:18083/x",
                                             "http://site.test:18084/x",
                                             "http://site.test:80/x",
                                             "https://site.test:8443",
                                             "http://site.test:18083",
                                             "http:p.htm",
                                             "a:b",
                                             "./a:b",
                                             "/..//x",
                                             "..//x",
                                             "../..//x",
                                             ".//x",
                                             "/.//x",
                                             "a//b",
                                             "/a//",
                                             "//",
                                             "///x"}) {
        references.emplace_back(reference);
    }
    for (const std::string& base : kPortBases) {
        const PageUrlResolver resolver(base, std::nullopt);
        for (const std::string& reference : references)
            ExpectResolvesAsResolveUrl(resolver, base, reference);
    }
}

// Every escape "%XY" of every byte, in upper- and lower-case hex, in each part of a
// reference and of the page's own URL: the resolver writes what ResolveUrl writes, and the
// URLs crack as the full parser has them.
TEST(PlainUrl, EscapesOfEveryByteResolveAndCrackAsTheFullParser) {
    constexpr std::string_view kHex = "0123456789ABCDEF0123456789abcdef";
    std::vector<std::string> escapes;
    for (int byte = 0; byte < 256; ++byte) {
        for (const std::size_t digits : {0u, 16u}) {
            std::string escape = "%";
            escape += kHex[digits + byte / 16];
            escape += kHex[digits + byte % 16];
            if (digits == 0 || escape != escapes.back())
                escapes.push_back(escape);
        }
    }
    escapes.insert(escapes.end(), {"%", "%4", "%G1", "%%41", "%C3%A9", "%E2%82%AC", "%C3"});
    const PageUrlResolver plainBase("http://site.test/a/b.htm", std::nullopt);
    for (const std::string& e : escapes) {
        for (const std::string& reference : {"p" + e + ".htm", "../" + e + "/p.htm", "/x" + e,
                                             "p.htm?q=" + e + "&r", "p.htm#f" + e, e + e}) {
            ExpectResolvesAsResolveUrl(plainBase, "http://site.test/a/b.htm", reference);
        }
        for (const std::string& base :
             {"http://site.test/a" + e + "/b.htm", "http://site.test:8080/a/b" + e,
              "http://site.test/a/b.htm?q" + e, "http://site.test/a/b.htm#" + e}) {
            ExpectCracksAsTheFullParser(base);
            const PageUrlResolver resolver(base, std::nullopt);
            for (const std::string_view reference : {"p.htm", "../p.htm", "?q", "#f", ""})
                ExpectResolvesAsResolveUrl(resolver, base, reference);
        }
        if (::testing::Test::HasFailure())
            return;  // the first escape's differences are enough to read
    }
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The quoted href and src values of a page as they are written, without decoding: the
// references that real pages hand to the resolver.
std::vector<std::string> RawReferences(std::string_view html) {
    std::vector<std::string> references;
    for (const std::string_view name : {"href=", "src="}) {
        for (std::size_t at = html.find(name); at != std::string_view::npos;
             at = html.find(name, at + 1)) {
            const std::size_t open = at + name.size();
            if (open >= html.size() || (html[open] != '"' && html[open] != '\''))
                continue;
            const std::size_t close = html.find(html[open], open + 1);
            if (close == std::string_view::npos)
                break;
            references.emplace_back(html.substr(open + 1, close - open - 1));
        }
    }
    return references;
}

// Every page under dir on a base with and without a port: its references resolve, and the
// URLs its walk yields crack, as the full parser has it. Returns the number of URLs checked.
std::size_t CheckPagesUnder(const fs::path& dir) {
    std::vector<fs::path> pages;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && (extension == ".html" || extension == ".htm"))
            pages.push_back(entry.path());
    }
    std::size_t urls = 0;
    for (const fs::path& page : pages) {
        const std::string bytes = ReadFile(page);
        const std::string relative = fs::relative(page, dir).generic_string();
        for (const std::string_view origin : {"http://walk.test/", "http://walk.test:18083/"}) {
            const std::string base = std::string(origin) + relative;
            const PageUrlResolver resolver(base, std::nullopt);
            for (const std::string& reference : RawReferences(bytes))
                ExpectResolvesAsResolveUrl(resolver, base, reference);
            for (const PageElement& element : WalkPage(bytes, "text/html", base).elements) {
                ExpectCracksAsTheFullParser(element.url);
                ExpectCracksAsTheFullParser(StripFragment(element.url));
                ExpectResolvesAsResolveUrl(resolver, base, element.url);
                ++urls;
            }
            if (::testing::Test::HasFailure())
                return urls;  // one page's differences are enough to read
        }
    }
    return urls;
}

TEST(PlainUrl, CorpusUrlsCrackAndResolveAsTheFullParser) {
    EXPECT_GT(CheckPagesUnder(FENNWICK_WALK_FIXTURES), 1000u);
}

// FENNWICK_WALK_CORPUS=dir1:dir2, as for the walk's differential test: whole sites.
TEST(PlainUrl, DirectoriesOfTheEnvironmentCrackAndResolveAsTheFullParser) {
    const char* dirs = std::getenv("FENNWICK_WALK_CORPUS");
    if (dirs == nullptr || *dirs == '\0')
        GTEST_SKIP() << "FENNWICK_WALK_CORPUS names no directories";
    std::stringstream list(dirs);
    std::string dir;
    while (std::getline(list, dir, ':'))
        std::cout << dir << ": " << CheckPagesUnder(dir) << " URLs\n";
}

}  // namespace
