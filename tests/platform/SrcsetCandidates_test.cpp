// srcset values as a browser reads them: which candidates are kept, with which URL and
// descriptors, and which candidate is the biggest.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/SrcsetCandidates.h"

namespace {

// A candidate written as "url" plus its descriptors, for tables: width 0 = no w, density -1
// = no x.
struct Expected {
    std::string url;
    // Zero can stand for "no w" because a candidate written 0w is dropped as malformed, so no kept
    // candidate has that width.
    double width = 0;
    // Zero would not do as the marker here: 0x is a legal density that is kept, as the case
    // zero_density_is_kept shows.
    double density = -1;
};

struct CandidatesCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold just
    // letters, digits and underscores.
    const char* name;
    std::string value;
    std::vector<Expected> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CandidatesCase. It makes a failure show the case's name instead of a dump of the struct.
void PrintTo(const CandidatesCase& c, std::ostream* out) {
    *out << c.name;
}

class SrcsetParse : public testing::TestWithParam<CandidatesCase> {};

TEST_P(SrcsetParse, KeepsTheWellFormedCandidatesInOrder) {
    const std::vector<SrcsetCandidate> got = SrcsetCandidates(GetParam().value);
    // Fatal on purpose: the loop indexes both lists with one counter, so their sizes must agree
    // before it starts.
    ASSERT_EQ(got.size(), GetParam().expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        const Expected& expected = GetParam().expected[i];
        EXPECT_EQ(got[i].url, expected.url) << i;
        EXPECT_EQ(got[i].width, expected.width) << i;
        EXPECT_EQ(got[i].density.value_or(-1), expected.density) << i;
    }
}

// A URL runs up to white space, and commas at its end close the candidate. So "a.jpg,b.jpg,,,
// c.jpg 2x" gives the URL a.jpg,b.jpg without descriptors, then c.jpg at 2x. Inside parentheses a
// comma does not separate: foo(1, 2) is a single unknown descriptor that drops a.jpg, and "2)"
// does not turn into a candidate. Densities are floating-point numbers, so .5x is 0.5 and 1e1x is
// 10, and a height beside a width is accepted but not reported.
INSTANTIATE_TEST_SUITE_P(
    Cases, SrcsetParse,
    testing::Values(
        CandidatesCase{"empty", "", {}}, CandidatesCase{"only_commas_and_spaces", " ,, \t,\n", {}},
        CandidatesCase{"one_url", "a.jpg", {{"a.jpg"}}},
        CandidatesCase{"widths",
                       "s.jpg 320w, m.jpg 640w,l.jpg 1280w",
                       {{"s.jpg", 320}, {"m.jpg", 640}, {"l.jpg", 1280}}},
        CandidatesCase{
            "densities",
            "a.jpg, b.jpg 1.5x, c.jpg 2x, d.jpg .5x, e.jpg 1e1x",
            {{"a.jpg"}, {"b.jpg", 0, 1.5}, {"c.jpg", 0, 2}, {"d.jpg", 0, 0.5}, {"e.jpg", 0, 10}}},
        CandidatesCase{"zero_density_is_kept", "z.jpg 0x", {{"z.jpg", 0, 0}}},
        CandidatesCase{"comma_inside_a_url",
                       "/img/a,b.jpg 1x, /crop/w=100,h=50/c.jpg 2x",
                       {{"/img/a,b.jpg", 0, 1}, {"/crop/w=100,h=50/c.jpg", 0, 2}}},
        CandidatesCase{"trailing_commas_end_the_url",
                       "a.jpg,b.jpg,,, c.jpg 2x",
                       {{"a.jpg,b.jpg"}, {"c.jpg", 0, 2}}},
        CandidatesCase{"spaces_and_line_breaks",
                       "\n  a.jpg \t 100w \n ,\n b.jpg   200w  ",
                       {{"a.jpg", 100}, {"b.jpg", 200}}},
        CandidatesCase{"width_and_height", "a.jpg 100w 50h", {{"a.jpg", 100}}},
        CandidatesCase{"parentheses_hold_commas", "a.jpg foo(1, 2), b.jpg 2x", {{"b.jpg", 0, 2}}},
        CandidatesCase{"data_url",
                       "data:image/gif;base64,R0lGOD 1x",
                       {{"data:image/gif;base64,R0lGOD", 0, 1}}}),
    [](const testing::TestParamInfo<CandidatesCase>& info) {
        return std::string(info.param.name);
    });

// Each malformed candidate is dropped; the well-formed one after it stays.
class SrcsetMalformed : public testing::TestWithParam<const char*> {};

TEST_P(SrcsetMalformed, DropsTheCandidateOnly) {
    // The good candidate at the end shows where parsing picks up again: a bad descriptor must cost
    // its own candidate and nothing past the next comma.
    const std::string value = std::string("bad.jpg ") + GetParam() + ", good.jpg 2x";
    const std::vector<SrcsetCandidate> got = SrcsetCandidates(value);
    ASSERT_EQ(got.size(), 1u) << value;
    EXPECT_EQ(got[0].url, "good.jpg");
}

// Units are case-sensitive, a w excludes an x, and no unit may come twice. A height needs a width
// beside it, so 50h alone and 2x 50h are dropped, while 100w 50h is kept in the table above. "2 x"
// fails because the space splits it into two descriptors, neither of them valid.
INSTANTIATE_TEST_SUITE_P(Cases, SrcsetMalformed,
                         testing::Values("0w", "-100w", "+100w", "1.5w", "100W", "w", "100w 200w",
                                         "100w 2x", "2x 100w", "2x 3x", "2x 50h", "50h", "100w 0h",
                                         "100w 50h 60h", "-1x", "+1x", "1.x", "x", "1e", "2X",
                                         "abc", "100", "100px", "1x(2)", "2 x"));

struct BestCase {
    const char* value;
    std::optional<std::string> best;
};

class SrcsetBest : public testing::TestWithParam<BestCase> {};

TEST_P(SrcsetBest, IsTheLargestWidthElseTheLargestDensity) {
    const std::optional<std::string_view> got = BestSrcsetUrl(GetParam().value);
    // The view is copied into a string so that both sides have the same optional type; an empty
    // result stays nullopt and can equal an expected nullopt.
    EXPECT_EQ(got ? std::optional<std::string>(*got) : std::nullopt, GetParam().best)
        << GetParam().value;
}

// Malformed candidates are out before the comparison: b.jpg mixes 3x with 1w and is dropped, then
// c.jpg wins because a width beats a density of any size. On a tie the first candidate stays. The
// 23-digit width does not fit a 64-bit integer, yet it must still compare as larger than 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, SrcsetBest,
    testing::Values(BestCase{"", std::nullopt}, BestCase{"bad.jpg 0w", std::nullopt},
                    BestCase{"a.jpg", "a.jpg"},
                    BestCase{"s.jpg 320w, l.jpg 1280w, m.jpg 640w", "l.jpg"},
                    BestCase{"a.jpg 2x, b.jpg 3x, c.jpg 1.5x", "b.jpg"},
                    BestCase{"a.jpg 0.5x, b.jpg", "b.jpg"},  // no descriptor: 1x
                    BestCase{"a.jpg 0x, b.jpg 0.5x", "b.jpg"},
                    BestCase{"a.jpg 2x, b.jpg 3x 1w, c.jpg 10w", "c.jpg"},  // widths win
                    BestCase{"a.jpg 9x, w.jpg 10w", "w.jpg"},
                    BestCase{"first.jpg 2x, second.jpg 2x", "first.jpg"},
                    BestCase{"a.jpg 99999999999999999999999w, b.jpg 5w", "a.jpg"}));

}  // namespace
