// The guards and limits of the gumbo walk that the walk's differential test compares with:
// they keep the oracle itself bounded on the hostile pages of the corpus.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "oracle/GumboWalk.h"
#include "oracle/HtmlAttributes.h"
#include "oracle/HtmlBudget.h"
#include "oracle/HtmlNesting.h"
#include "oracle/HtmlTree.h"

namespace gumbo_oracle {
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

std::string Anchors(int count) {
    std::string html;
    for (int i = 0; i < count; ++i)
        html += "<a href=p" + std::to_string(i) + ".htm>" + std::to_string(i) + "</a>";
    return html;
}

std::string TagWithAttributes(std::size_t count) {
    std::string tag = "<a";
    for (std::size_t i = 0; i < count; ++i)
        tag += " a" + std::to_string(i);
    return tag + ">";
}

constexpr const char* kPage = "http://site.test/a/index.htm";

struct BudgetCase {
    const char* name;
    std::string html;
    std::size_t maxItems;
    std::size_t end;  // std::string::npos: the whole page
};

void PrintTo(const BudgetCase& c, std::ostream* out) {
    *out << c.name;
}

class MarkupBudget : public testing::TestWithParam<BudgetCase> {};

TEST_P(MarkupBudget, CutsAtTheStartTagThatPassesIt) {
    const BudgetCase& c = GetParam();
    EXPECT_EQ(MarkupBudgetEnd(c.html, c.maxItems),
              c.end == std::string::npos ? c.html.size() : c.end);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MarkupBudget,
    testing::Values(
        BudgetCase{"fits_exactly", "<a href=1>x</a><a href=2>y</a>", 4, std::string::npos},
        BudgetCase{"tag_and_attributes_count", "<a href=1>x</a><a href=2 class=c>y</a><p>", 4, 15},
        BudgetCase{"end_tags_and_text_are_free", "</a></b>text < 3 <3 </p><p>", 1,
                   std::string::npos},
        BudgetCase{"comments_hold_no_tags", "<!-- <a><a><a> --><p>", 1, std::string::npos},
        BudgetCase{"raw_text_holds_no_tags", "<script>'<a><a><a>'</script><p>", 2,
                   std::string::npos},
        BudgetCase{"surplus_attributes_count_as_the_guard_keeps_them",
                   TagWithAttributes(3 * kMaxHtmlAttributes) + "<p>", kMaxHtmlAttributes + 2,
                   std::string::npos},
        BudgetCase{"cut_after_a_tag_with_surplus_attributes",
                   TagWithAttributes(3 * kMaxHtmlAttributes) + "<p>", kMaxHtmlAttributes + 1,
                   TagWithAttributes(3 * kMaxHtmlAttributes).size()}),
    [](const testing::TestParamInfo<BudgetCase>& info) { return std::string(info.param.name); });

// Markup whose tree passes the byte limit is walked up to a shorter point of the page (a
// prefix of what the whole page yields), never not at all.
TEST(PageWalkBudget, TreeOverTheByteLimitGivesAShorterPage) {
    const std::string html = Anchors(4000);
    const WalkedPage whole = GumboWalkPage(html, "text/html", kPage);
    ASSERT_EQ(whole.elements.size(), 4000u);
    GumboLimits limits;
    limits.maxParseBytes = 256 * 1024;
    const WalkedPage cut = GumboWalkPage(html, "text/html", kPage, limits);
    ASSERT_FALSE(cut.elements.empty());
    ASSERT_LT(cut.elements.size(), whole.elements.size());
    EXPECT_TRUE(std::equal(cut.elements.begin(), cut.elements.end(), whole.elements.begin()));
}

TEST(HtmlTreeLimits, ByteLimitAbandonsTheParse) {
    const std::string html = Anchors(4000);
    const HtmlTree limited(html, ParseLimits{64 * 1024, nullptr});
    EXPECT_EQ(limited.outcome(), HtmlTree::Outcome::OverBudget);
    EXPECT_EQ(limited.document(), nullptr);
    const HtmlTree whole(html);
    EXPECT_EQ(whole.outcome(), HtmlTree::Outcome::Parsed);
    EXPECT_NE(whole.document(), nullptr);
}

// A stop raised by another thread while the parser works on a page that takes it seconds
// ends the parse (the byte limit only keeps a broken stop from taking all memory).
TEST(HtmlTreeLimits, StopEndsAParseInProgress) {
    std::string html;
    for (int i = 0; i < 3'000'000; ++i)
        html += "<a href=x>";
    std::atomic<int> stop{0};
    std::jthread stopper([&stop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        stop.store(1);
    });
    const HtmlTree tree(html, ParseLimits{kMaxParseBytes * 2, &stop});
    EXPECT_EQ(tree.outcome(), HtmlTree::Outcome::Stopped);
    EXPECT_EQ(tree.document(), nullptr);
}

}  // namespace
}  // namespace gumbo_oracle
