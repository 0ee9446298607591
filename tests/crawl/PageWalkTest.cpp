// The page walk: which elements a page yields, in which order, with which URLs, and its text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Charset.h"
#include "platform/HtmlAttributes.h"
#include "platform/HtmlDocument.h"
#include "platform/HtmlNesting.h"

namespace {

using Kind = PageElementKind;
constexpr const char* kPage = "http://site.test/a/index.htm";

struct WalkCase {
    const char* name;
    std::string html;
    std::vector<PageElement> expected;
};

void PrintTo(const WalkCase& c, std::ostream* out) {
    *out << c.name;
}

class PageWalkElements : public testing::TestWithParam<WalkCase> {};

TEST_P(PageWalkElements, YieldsElementsInDocumentOrder) {
    const WalkedPage page = WalkPage(GetParam().html, "text/html", kPage);
    EXPECT_EQ(page.elements, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PageWalkElements,
    testing::Values(
        WalkCase{"mixed_order",
                 "<img src=p.jpg><a href='/b/x.zip?q=1#f'>x</a><iframe src='//other.test/f.htm'>"
                 "</iframe><a href=y.htm>y</a>",
                 {{Kind::Image, "http://site.test/a/p.jpg", ""},
                  {Kind::Anchor, "http://site.test/b/x.zip?q=1#f", "/b/x.zip"},
                  {Kind::Frame, "http://other.test/f.htm", ""},
                  {Kind::Anchor, "http://site.test/a/y.htm", "/a/y.htm"}}},
        WalkCase{"frameset",
                 "<frameset><frame src=left.htm><frame src='http://x.test/r.htm'></frameset>",
                 {{Kind::Frame, "http://site.test/a/left.htm", ""},
                  {Kind::Frame, "http://x.test/r.htm", ""}}},
        WalkCase{"missing_attributes_are_skipped",
                 "<a name=top>t</a><img alt=none><iframe></iframe><a href=ok.htm>ok</a>",
                 {{Kind::Anchor, "http://site.test/a/ok.htm", "/a/ok.htm"}}},
        WalkCase{
            "base_href_applies_to_all",
            "<head><base href='http://cdn.test/root/'></head><img src=i.png><a href=../u.htm>u</a>",
            {{Kind::Image, "http://cdn.test/root/i.png", ""},
             {Kind::Anchor, "http://cdn.test/u.htm", "/u.htm"}}},
        WalkCase{"relative_base_href",
                 "<base href='../other/'><a href=p.htm>p</a>",
                 {{Kind::Anchor, "http://site.test/other/p.htm", "/other/p.htm"}}},
        WalkCase{"uppercase_tags_and_entities",
                 "<A HREF='q.htm?a=1&amp;b=2'>q</A><IMG SRC='x y.gif'>",
                 {{Kind::Anchor, "http://site.test/a/q.htm?a=1&b=2", "/a/q.htm"},
                  {Kind::Image, "http://site.test/a/x%20y.gif", ""}}},
        WalkCase{
            "no_elements_in_templates_or_comments",
            "<template><a href=t.htm>t</a></template><!-- <a href=c.htm> --><a href=r.htm>r</a>",
            {{Kind::Anchor, "http://site.test/a/r.htm", "/a/r.htm"}}},
        WalkCase{"svg_anchor_is_not_an_anchor", "<svg><a href=s.htm>s</a></svg>", {}}),
    [](const testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.name); });

TEST(PageWalkText, TextWithoutMarkupScriptsOrStyles) {
    const WalkedPage page = WalkPage(
        "<html><head><title>T</title><style>p{color:red}</style><script>var manual=1;</script>"
        "</head><body><p>The   user\n manual</p><div>second<b>line</b></div></body></html>",
        "text/html", kPage);
    EXPECT_EQ(page.text, "T\nThe user manual\nsecondline");
}

TEST(PageWalkText, BlocksDoNotRunTogether) {
    const WalkedPage page = WalkPage("<p>man</p><p>ual</p>", "text/html", kPage);
    EXPECT_EQ(page.text.find("manual"), std::string::npos);
}

struct CharsetCase {
    const char* name;
    std::string contentType;
    std::string bytes;
    std::string expectedText;
};

class PageWalkCharset : public testing::TestWithParam<CharsetCase> {};

TEST_P(PageWalkCharset, DecodesToUtf8) {
    const WalkedPage page = WalkPage(GetParam().bytes, GetParam().contentType, kPage);
    EXPECT_EQ(page.text, GetParam().expectedText);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PageWalkCharset,
    testing::Values(
        CharsetCase{"header_latin1", "text/html; charset=ISO-8859-1", "<p>caf\xE9</p>",
                    "caf\xC3\xA9"},
        CharsetCase{"meta_charset", "text/html", "<meta charset='windows-1252'><p>\x80</p>",
                    "\xE2\x82\xAC"},
        CharsetCase{"meta_http_equiv", "text/html",
                    "<meta http-equiv=Content-Type content='text/html; charset=koi8-r'><p>\xC1</p>",
                    "\xD0\xB0"},
        CharsetCase{"header_wins_over_meta", "text/html; charset=utf-8",
                    "<meta charset=iso-8859-1><p>\xC3\xA9</p>", "\xC3\xA9"},
        CharsetCase{"default_utf8", "text/html", "<p>\xE2\x82\xAC</p>", "\xE2\x82\xAC"},
        CharsetCase{"declared_utf8_invalid_bytes_replaced", "text/html; charset=utf-8",
                    "<p>a\xFF\xFE"
                    "b</p>",
                    "a\xEF\xBF\xBD\xEF\xBF\xBD"
                    "b"},
        CharsetCase{"undeclared_latin1_read_as_windows_1252", "text/html", "<p>caf\xE9 \x80</p>",
                    "caf\xC3\xA9 \xE2\x82\xAC"},
        CharsetCase{"undeclared_utf8_cut_in_a_sequence", "text/html", "<p>caf\xC3\xA9\xE2\x82",
                    "caf\xC3\xA9\xEF\xBF\xBD\xEF\xBF\xBD"},
        CharsetCase{"unknown_charset_read_as_utf8", "text/html; charset=no-such-set", "<p>ok</p>",
                    "ok"}),
    [](const testing::TestParamInfo<CharsetCase>& info) { return std::string(info.param.name); });

TEST(Charset, TruncatedMultibyteAtEndDoesNotCrash) {
    EXPECT_EQ(DecodeToUtf8("ab\xE2\x82", "utf-8"), "ab\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(DecodeToUtf8("\x82\xA0\x82", "shift_jis").substr(0, 3), "\xE3\x81\x82");
}

TEST(PageWalk, DeeplyNestedPageIsWalked) {
    std::string html;
    for (int i = 0; i < 200000; ++i)
        html += "<div>";
    html += "<a href=deep.htm>deep</a>";
    const WalkedPage page = WalkPage(html, "text/html", kPage);
    ASSERT_EQ(page.elements.size(), 1u);
    EXPECT_EQ(page.elements[0].url, "http://site.test/a/deep.htm");
}

TEST(PageWalk, TagWithAHundredThousandAttributesIsWalked) {
    std::string html = "<a";
    for (int i = 0; i < 100000; ++i)
        html += " a" + std::to_string(i) + "=x";
    html += " href=many.htm>m</a><img src=after.jpg>";
    const WalkedPage page = WalkPage(html, "text/html", kPage);
    ASSERT_EQ(page.elements.size(), 2u);
    EXPECT_EQ(page.elements[0].url, "http://site.test/a/many.htm");
    EXPECT_EQ(page.elements[1].url, "http://site.test/a/after.jpg");
}

TEST(PageWalk, ArbitraryBytesGiveNoElements) {
    const std::string bytes("\0\x01\xFF<\0a href", 12);
    EXPECT_TRUE(WalkPage(bytes, "", kPage).elements.empty());
}

}  // namespace

namespace {

TEST(HtmlAttributes, OrdinaryPagesAreParsedAsTheyAre) {
    EXPECT_FALSE(
        LimitAttributes("<a href='x' class=\"c d\" data-x=1 hidden>t</a><!-- <a 1 2 3> -->", 4));
    EXPECT_FALSE(LimitAttributes("<p a b c>x</p><p a b c>", 3));
}

TEST(HtmlAttributes, SurplusAttributesAreDroppedButUrlsStay) {
    EXPECT_EQ(LimitAttributes("<a x='1 >' y z=2 HREF=\"u v\" w>t</a>", 2),
              "<a x='1 >' y  HREF=\"u v\" >t</a>");  // the blanks between stay
    EXPECT_EQ(LimitAttributes("<img a b c src=p.jpg/><br a b c>", 1),
              "<img a   src=p.jpg/><br a  >");
}

TEST(HtmlNesting, OrdinaryPagesAreParsedAsTheyAre) {
    EXPECT_FALSE(LimitNesting("<div><p>a<p>b<ul><li>x<li>y</ul></div><script>'<div>'</script>", 2));
    EXPECT_FALSE(LimitNesting("<div></div><div></div><div></div>", 1));
}

TEST(HtmlNesting, TooDeepStartTagsAreDroppedButUrlsAndTextStay) {
    EXPECT_EQ(LimitNesting("<div><div><b>t</b><a href=x>y</a></div></div>", 1),
              "<div>t</b><a href=x>y</a></div></div>");
    // A stray end tag closes nothing, so it does not make room.
    EXPECT_EQ(LimitNesting("<div></x><div>", 1), "<div></x>");
}

}  // namespace
