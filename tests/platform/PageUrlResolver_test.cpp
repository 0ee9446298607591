// The page's URL resolver gives what ResolveUrl and UrlPathName give, byte for byte, for the
// plain references it resolves itself and for those it hands on.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/PageWalkUrls.h"
#include "platform/Url.h"

namespace {

// Plain bases stand beside ones with a query, a port, escapes, capitals, dot segments or no path,
// and some that cannot serve as a base for relative references. Each is paired with each entry of
// kReferences, so one new base adds a whole row of cases.
const std::vector<std::string> kBases = {
    "http://site.test/a/index.htm",
    "http://site.test/",
    "https://site.test/a/b/",
    "http://site.test/a/p.htm?q=1#frag",
    "http://site.test/a/p.htm?",
    "http://site.test:8080/a/x",
    "http://site.test/a%20b/c",
    "http://Site.test/A/",
    "HTTP://site.test/a/./b/../c",
    "http://site.test",
    "http://a..b/x",
    "file:///tmp/dir/x.html",
    "mailto:someone@site.test",
    "not a url",
};

// Both tests run through this list, so an entry needs no expected value: ResolveUrl supplies it.
// References that do not resolve belong here too, since the resolver has to refuse the same ones.
const std::vector<std::string> kReferences = {
    "p.htm",
    "sub/p.htm",
    "/root.htm",
    "../up.htm",
    "../../../../x",
    "./here",
    ".",
    "..",
    "./",
    "../",
    "a/./b/../c",
    "a/..",
    "a/.",
    "/.",
    "/..",
    "x/.hidden",
    "...",
    ".../a",
    "..;",
    "a//b",
    "/a//b/../c",
    "?",
    "?q=2",
    "?a=1&b=2&c",
    "?x?y",
    "#",
    "#f",
    "#a?b/c",
    "#f#g",
    "?q#f",
    "p.htm?q#f",
    "p.htm#",
    "a'b",
    "a(b)*!$",
    "a;b=c,d+e",
    "a:b",
    "x/a:b",
    "@x",
    "~u/",
    "%41",
    "a%2Fb",
    "a b",
    " a ",
    "\ta\n",
    "a\\b",
    "\\\\x\\y",
    "\xC3\xA9",
    "a\"b",
    "a<b>",
    "a{b}",
    "a|b",
    "a^b",
    "a`b",
    "a[b]",
    "//other.test/x",
    "//other.test",
    "http://other.test",
    "http://other.test/",
    "http://other.test/a/../b?c#d",
    "http://Other.test/x",
    "https://other.test:443/x",
    "http://other.test:81/x",
    "http://u@other.test/",
    "http:page.htm",
    "http:/abs.htm",
    "https:p",
    "HTTP://x.test/",
    "mailto:a@b.test",
    "javascript:void(0)",
    "ftp://f.test/x",
    "file:///etc/x",
    "data:,x",
    "",
    "   ",
    "http://",
    "http://.x/",
    "http://x..y/",
};

TEST(PageUrlResolver, ResolvesAsResolveUrlDoes) {
    for (const std::string& base : kBases) {
        // One resolver serves all references of a base, as it would for a page, so a result that
        // depended on the reference before it would show up here.
        const PageUrlResolver resolver(base, std::nullopt);
        for (const std::string& reference : kReferences) {
            const std::optional<PageElement> element =
                resolver.Element(PageElementKind::Anchor, reference);
            const std::optional<std::string> expected = ResolveUrl(base, reference);
            // This has to be an ASSERT: the checks below dereference element, which is only valid
            // once both sides are known to agree on having a value.
            ASSERT_EQ(element.has_value(), expected.has_value()) << base << " + " << reference;
            if (!expected)
                continue;
            EXPECT_EQ(element->url, *expected) << base << " + " << reference;
            EXPECT_EQ(element->pathname, UrlPathName(*expected)) << base << " + " << reference;
        }
    }
}

// The page's <base href> resolves against the page's address first.
TEST(PageUrlResolver, BaseHrefResolvesAgainstThePage) {
    // The hrefs cover a relative path, another host, a query alone, a fragment alone, an empty
    // value, an IPv6 host and a reference without a scheme.
    const std::vector<std::string> hrefs = {"../other/", "http://cdn.test/r/", "?b",      "#x",
                                            "",          "http://[::1]/v6/",   "//x.test"};
    for (const std::string& href : hrefs) {
        const PageUrlResolver resolver("http://site.test/a/index.htm", href);
        const std::optional<std::string> base = ResolveUrl("http://site.test/a/index.htm", href);
        // An href that does not resolve leaves the page's own address as the base. For "../other/"
        // the base path becomes /other/, so "p.htm" is expected at /other/p.htm.
        const std::string effective = base ? *base : "http://site.test/a/index.htm";
        for (const std::string& reference : kReferences) {
            const std::optional<PageElement> element =
                resolver.Element(PageElementKind::Image, reference);
            const std::optional<std::string> expected = ResolveUrl(effective, reference);
            ASSERT_EQ(element.has_value(), expected.has_value()) << href << " + " << reference;
            if (expected) {
                EXPECT_EQ(element->url, *expected) << href << " + " << reference;
                // An image is reported with an empty pathname, whereas the anchors of the test
                // above carry the path of their URL.
                EXPECT_EQ(element->pathname, "");
            }
        }
    }
}

}  // namespace
