// The page walk: which elements a page yields, in which order, with which URLs, and its text.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/Charset.h"
#include "platform/PageWalk.h"

namespace {

using Kind = PageElementKind;
// The page sits in /a/, so the expected URLs tell apart a relative link (y.htm gives /a/y.htm), a
// rooted one (/b/x.zip stays at the root) and a protocol-relative one (//other.test takes over
// only the http scheme).
constexpr const char* kPage = "http://site.test/a/index.htm";

struct WalkCase {
    // Becomes the last part of the test's name through the generator lambda, so it has to be
    // unique in its suite and hold only letters, digits and underscores.
    const char* name;
    std::string html;
    // Each element is kind, absolute URL and a path. The path is filled for anchors only and drops
    // query and fragment: /b/x.zip?q=1#f gives /b/x.zip. Images and frames carry an empty one.
    std::vector<PageElement> expected;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it when it prints the
// parameter, so a failure shows the case's name and not a dump of the struct. It has to stay in
// the namespace of the type.
void PrintTo(const WalkCase& c, std::ostream* out) {
    *out << c.name;
}

class PageWalkElements : public testing::TestWithParam<WalkCase> {};

TEST_P(PageWalkElements, YieldsElementsInDocumentOrder) {
    const WalkedPage page = WalkPage(GetParam().html, "text/html", kPage);
    // Comparing whole vectors makes a missing, surplus or reordered element fail as well as a
    // wrong URL.
    EXPECT_EQ(page.elements, GetParam().expected);
}

// A relative base is itself resolved against the page first: ../other/ from /a/ gives /other/, and
// p.htm then lands in /other/p.htm. An element without its URL attribute yields nothing, and
// neither does an anchor inside svg, whose case expects an empty list.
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

// Responsive and lazy pictures: what a page yields with them looked for, and (the same page)
// without, which must be exactly what the walk always gave.
struct PictureCase {
    const char* name;
    std::string html;
    // An entry is a bare name when the URL lies in the page's folder; any other URL, such as the
    // data: one in all_at_once, is written out in full.
    std::vector<std::string> withPictures;  // the image URLs, in order, below site.test/a/
    std::vector<std::string> without;
};

void PrintTo(const PictureCase& c, std::ostream* out) {
    *out << c.name;
}

// Shortens the walk's image URLs to the form the cases use. The kind check is an EXPECT, so an
// element of another kind is reported but its URL still enters the list, and the caller's
// comparison shows it too.
std::vector<std::string> ImageUrls(const WalkedPage& page) {
    std::vector<std::string> urls;
    for (const PageElement& element : page.elements) {
        EXPECT_EQ(element.kind, Kind::Image) << element.url;
        const std::string folder = "http://site.test/a/";
        urls.push_back(element.url.starts_with(folder) ? element.url.substr(folder.size())
                                                       : element.url);
    }
    return urls;
}

class PageWalkPictures : public testing::TestWithParam<PictureCase> {};

TEST_P(PageWalkPictures, YieldsTheBiggestCandidatesAndLazyUrls) {
    WalkLimits limits;
    // Off by default, which the next test relies on when it walks the same pages with untouched
    // limits.
    limits.responsivePictures = true;
    EXPECT_EQ(ImageUrls(WalkPage(GetParam().html, "text/html", kPage, limits)),
              GetParam().withPictures);
}

TEST_P(PageWalkPictures, WithoutTheSettingYieldsSrcOnly) {
    EXPECT_EQ(ImageUrls(WalkPage(GetParam().html, "text/html", kPage)), GetParam().without);
    // Leaving out the page text must not change which elements are found, so the same expectation
    // is checked a second time with text off.
    WalkLimits noText;
    noText.withText = false;
    EXPECT_EQ(ImageUrls(WalkPage(GetParam().html, "text/html", kPage, noText)), GetParam().without);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PageWalkPictures,
    testing::Values(
        PictureCase{"width_descriptors",
                    "<img src=s.jpg srcset='s.jpg 320w, l.jpg 1280w, m.jpg 640w' sizes=100vw>",
                    {"s.jpg", "l.jpg"},
                    {"s.jpg"}},
        PictureCase{"density_descriptors",
                    "<img src=a.jpg srcset='a.jpg, a2.jpg 2x, a15.jpg 1.5x'>",
                    {"a.jpg", "a2.jpg"},
                    {"a.jpg"}},
        PictureCase{"srcset_alone", "<img srcset='only.jpg 2x'>", {"only.jpg"}, {}},
        PictureCase{"srcset_equal_to_src_counts_once",
                    "<img src=one.jpg srcset='one.jpg 2x'>",
                    {"one.jpg"},
                    {"one.jpg"}},
        PictureCase{"malformed_srcset_gives_src_only",
                    "<img src=a.jpg srcset='b.jpg 0w, c.jpg 2x 3x'>",
                    {"a.jpg"},
                    {"a.jpg"}},
        PictureCase{
            "references_decoded", "<img srcset='x.jpg?a=1&amp;b=2 2x'>", {"x.jpg?a=1&b=2"}, {}},
        PictureCase{"picture_with_several_sources",
                    "<p>before</p><picture>"
                    "<source media='(min-width: 800px)' srcset='wide.webp 1600w, wide-s.webp 800w'>"
                    "<source srcset='mid.jpg 1x, mid2.jpg 2x'>"
                    "<img src=fallback.jpg></picture><img src=after.jpg>",
                    {"wide.webp", "mid2.jpg", "fallback.jpg", "after.jpg"},
                    {"fallback.jpg", "after.jpg"}},
        PictureCase{"source_without_srcset", "<video><source src=v.mp4></video>", {}, {}},
        PictureCase{
            "data_src", "<img src=blank.gif data-src=full.jpg>", {"full.jpg"}, {"blank.gif"}},
        PictureCase{"data_original",
                    "<img src=blank.gif data-original=full.jpg>",
                    {"full.jpg"},
                    {"blank.gif"}},
        PictureCase{"data_lazy_src",
                    "<img src=blank.gif data-lazy-src=full.jpg>",
                    {"full.jpg"},
                    {"blank.gif"}},
        PictureCase{"data_srcset",
                    "<img src=blank.gif data-srcset='s.jpg 300w, l.jpg 900w'>",
                    {"l.jpg"},
                    {"blank.gif"}},
        PictureCase{
            "lazy_source", "<picture><source data-srcset='p.jpg 2x'></picture>", {"p.jpg"}, {}},
        PictureCase{"empty_lazy_attribute_keeps_src",
                    "<img src=real.jpg data-src=''>",
                    {"real.jpg"},
                    {"real.jpg"}},
        PictureCase{"all_at_once",
                    "<img src='data:image/gif;base64,R0lGOD' data-src=a.jpg data-original=b.jpg "
                    "data-lazy-src=a.jpg srcset='c.jpg 1x' data-srcset='d.jpg 100w, e.jpg 200w'>",
                    {"a.jpg", "b.jpg", "c.jpg", "e.jpg"},
                    {"data:image/gif;base64,R0lGOD"}},
        PictureCase{"no_pictures_in_templates",
                    "<template><picture><source srcset=t.jpg></picture><img data-src=u.jpg>"
                    "</template><img srcset=v.jpg>",
                    {"v.jpg"},
                    {}},
        PictureCase{
            "svg_source_is_not_a_picture", "<svg><source srcset=s.jpg></source></svg>", {}, {}}),
    [](const testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });

// Title text counts as page text, while style and script contents do not. Runs of blanks and
// newlines shrink to one space, block elements start a new line, and inline ones such as b add no
// separator, hence "secondline".
TEST(PageWalkText, TextWithoutMarkupScriptsOrStyles) {
    const WalkedPage page = WalkPage(
        "<html><head><title>T</title><style>p{color:red}</style><script>var manual=1;</script>"
        "</head><body><p>The   user\n manual</p><div>second<b>line</b></div></body></html>",
        "text/html", kPage);
    EXPECT_EQ(page.text, "T\nThe user manual\nsecondline");
}

TEST(PageWalkText, BlocksDoNotRunTogether) {
    const WalkedPage page = WalkPage("<p>man</p><p>ual</p>", "text/html", kPage);
    // Only the separation is asserted, not which separator is used: a search for "manual" must not
    // match across two paragraphs.
    EXPECT_EQ(page.text.find("manual"), std::string::npos);
}

struct CharsetCase {
    const char* name;
    std::string contentType;
    // Raw bytes in the page's own encoding, written as escapes so that the encoding of this source
    // file plays no part.
    std::string bytes;
    std::string expectedText;
};

class PageWalkCharset : public testing::TestWithParam<CharsetCase> {};

// The text is compared as UTF-8 bytes, so a wrongly chosen charset shows up as different bytes
// even where the page is otherwise walked correctly.
TEST_P(PageWalkCharset, DecodesToUtf8) {
    const WalkedPage page = WalkPage(GetParam().bytes, GetParam().contentType, kPage);
    EXPECT_EQ(page.text, GetParam().expectedText);
}

// The header's charset goes before a meta one, and an unknown name falls back to UTF-8. With
// nothing declared, valid UTF-8 is read as such and other bytes as windows-1252, so \x80 becomes
// the euro sign; a sequence merely cut off at the end still counts as UTF-8. Each undecodable byte
// gives its own U+FFFD. The literals are split before "b" because a hex escape takes in every hex
// digit that follows, and b is one.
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
    // 82 A0 is one complete Shift_JIS character and the last 82 a lead byte without its partner.
    // Only the first three bytes are compared, which leaves open what the cut byte turns into.
    EXPECT_EQ(DecodeToUtf8("\x82\xA0\x82", "shift_jis").substr(0, 3), "\xE3\x81\x82");
}

// None of the 200,000 div elements is closed, so the anchor sits at the very bottom. Any step that
// recursed once per level, building or freeing the tree included, would risk running out of stack
// here.
TEST(PageWalk, DeeplyNestedPageIsWalked) {
    std::string html;
    for (int i = 0; i < 200000; ++i)
        html += "<div>";
    html += "<a href=deep.htm>deep</a>";
    const WalkedPage page = WalkPage(html, "text/html", kPage);
    ASSERT_EQ(page.elements.size(), 1u);
    EXPECT_EQ(page.elements[0].url, "http://site.test/a/deep.htm");
}

// The href comes after all 100,000 other attributes, so it is lost if the walk keeps only the
// first ones. The image behind the tag shows that the walk goes on afterwards.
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
    // The explicit length is needed because the literal starts with a NUL, at which the plain
    // constructor would stop and give an empty string. Twelve bytes are the eleven written ones
    // and the literal's terminating NUL.
    const std::string bytes("\0\x01\xFF<\0a href", 12);
    EXPECT_TRUE(WalkPage(bytes, "", kPage).elements.empty());
}

}  // namespace

namespace {

// Each anchor costs two markup items, the tag and its href. Numbering from 0 makes Anchors(3) an
// exact prefix of Anchors(10), which the budget test needs.
std::string Anchors(int count) {
    std::string html;
    for (int i = 0; i < count; ++i)
        html += "<a href=p" + std::to_string(i) + ".htm>" + std::to_string(i) + "</a>";
    return html;
}

// Costs count + 1 items: the tag and its attributes, all with different names. The tag is left
// open and has no href.
std::string TagWithAttributes(std::size_t count) {
    std::string tag = "<a";
    for (std::size_t i = 0; i < count; ++i)
        tag += " a" + std::to_string(i);
    return tag + ">";
}

struct BudgetCase {
    const char* name;
    std::string html;
    // Start tags and their attributes each take one item; end tags, text and comments take none.
    std::size_t maxItems;
    std::string text;  // what the walk keeps of the page
};

void PrintTo(const BudgetCase& c, std::ostream* out) {
    *out << c.name;
}

class PageWalkBudgetCut : public testing::TestWithParam<BudgetCase> {};

TEST_P(PageWalkBudgetCut, EndsAtTheStartTagThatPassesTheBudget) {
    WalkLimits limits;
    limits.maxMarkupItems = GetParam().maxItems;
    EXPECT_EQ(WalkPage(GetParam().html, "text/html", kPage, limits).text, GetParam().text);
}

// In tag_and_attributes_count the first tag uses 2 items and the second would need 3 more, passing
// 4, so only "x" is kept. In the duplicate case the long tag takes 101 and "b" with three equal
// attributes 4, which is exactly 105; the p tag is one too many and "z" is lost. Markup inside a
// comment or a title is free, and "<3" is text because no letter follows the bracket.
INSTANTIATE_TEST_SUITE_P(
    Cases, PageWalkBudgetCut,
    testing::Values(BudgetCase{"fits_exactly", "<a href=1>x</a><a href=2>y</a>", 4, "xy"},
                    BudgetCase{"tag_and_attributes_count",
                               "<a href=1>x</a><a href=2 class=c>y</a><p>z", 4, "x"},
                    BudgetCase{"end_tags_and_text_are_free", "</a></b>text &lt; 3 <3 </p><p>z", 1,
                               "text < 3 <3\nz"},
                    BudgetCase{"comments_hold_no_tags", "<!-- <a><a><a> --><p>z", 1, "z"},
                    BudgetCase{"raw_text_holds_no_tags", "<title><a><a></title><p>z", 2,
                               "<a><a>\nz"},
                    BudgetCase{"duplicate_and_surplus_attributes_count_each",
                               TagWithAttributes(100) + "<b a a a>y</b><p>z", 105, "y"},
                    BudgetCase{"text_before_the_cut_stays", "x<a b c>y", 2, "x"}),
    [](const testing::TestParamInfo<BudgetCase>& info) { return std::string(info.param.name); });

// A page with more markup than the budget is walked up to the tag that passes it, exactly as
// the same page ending there.
TEST(PageWalkBudget, PageEndsWhereTheMarkupBudgetRunsOut) {
    const std::string html = Anchors(10) + "<p>tail text</p>";
    WalkLimits limits;
    // The fourth anchor's tag would still fit as item 7, but its href would be item 8. Seven
    // instead of six therefore checks that a tag is taken whole or not at all.
    limits.maxMarkupItems = 7;  // three anchors of two items each, not the fourth
    const WalkedPage cut = WalkPage(html, "text/html", kPage, limits);
    const WalkedPage prefix = WalkPage(Anchors(3), "text/html", kPage);
    EXPECT_EQ(cut.elements, prefix.elements);
    EXPECT_EQ(cut.text, prefix.text);
}

TEST(PageWalkBudget, ProductionBudgetBoundsAPageOfNothingButAnchors) {
    std::string html;
    // Two items per anchor make half the budget the number that fits; the 1000 more guarantee that
    // the page goes past it, whatever the constant's value.
    const std::size_t anchors = kMaxMarkupItems / 2 + 1000;
    // The repeated anchor is 10 bytes long, and the 40 extra cover the longer first and last tags,
    // so the string is not reallocated while it grows.
    html.reserve(anchors * 10 + 40);
    html += "<a href=first.htm>";
    for (std::size_t i = 1; i < anchors; ++i)
        html += "<a href=x>";
    html += "<a href=last.htm>";
    const WalkedPage page = WalkPage(html, "text/html", kPage);
    ASSERT_EQ(page.elements.size(), kMaxMarkupItems / 2);
    EXPECT_EQ(page.elements.front().url, "http://site.test/a/first.htm");
    // The last element kept is one of the repeated anchors; last.htm lies beyond the cut.
    EXPECT_EQ(page.elements.back().url, "http://site.test/a/x");
}

// A stop raised by another thread while the walk works on a page that takes it a while ends
// the walk, wherever it is.
TEST(PageWalkStop, StopEndsAWalkInProgress) {
    std::string html;
    // The page has to keep the walk busy for longer than the stopper's 20 milliseconds, otherwise
    // the walk finishes first and returns its anchors.
    for (int i = 0; i < 3'000'000; ++i)
        html += "<a href=x>";
    std::atomic<int> stop{0};
    WalkLimits limits;
    // At ten bytes per anchor and two items each, the byte count is five times the items needed,
    // so the budget cannot end the walk before the stop does.
    limits.maxMarkupItems = html.size();  // the whole page, beyond the production budget
    limits.stop = &stop;
    // Declared after the flag it writes to, so it is destroyed first, and a jthread joins on
    // destruction: the flag outlives the thread.
    std::jthread stopper([&stop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        stop.store(1);
    });
    const WalkedPage page = WalkPage(html, "text/html", kPage, limits);
    // A stopped walk hands back nothing, not the anchors found so far, so a caller cannot mistake
    // part of a page for the whole.
    EXPECT_TRUE(page.elements.empty());
}

TEST(PageWalkStop, RaisedStopGivesAnEmptyPage) {
    // The flag is set before the walk begins, so even a page this small must come back without
    // elements and without text.
    std::atomic<int> stop{1};
    WalkLimits limits;
    limits.stop = &stop;
    const WalkedPage page = WalkPage("<p>text</p>" + Anchors(3), "text/html", kPage, limits);
    EXPECT_TRUE(page.elements.empty());
    EXPECT_TRUE(page.text.empty());
}

}  // namespace
