// The byte arithmetic of downloads, including files beyond 4 GiB.
#include <gtest/gtest.h>

#include <cstdint>

#include "download/TransferMath.h"
#include "run/SlotTable.h"

namespace {

// The ULL suffix makes the whole product 64-bit; cut to 32 bits it would be 1073741824, so a
// narrowed size shows up as a wrong result.
constexpr std::uint64_t kFiveGiB = 5ULL * 1024 * 1024 * 1024;

// A length of 0 means that no size is known; a local of 0 means that there is nothing on disk to
// continue.
struct ResumeCase {
    const char* label;
    std::uint64_t length;
    std::uint64_t local;
    ResumeStart start;
};

class ResumeStartTest : public ::testing::TestWithParam<ResumeCase> {};

TEST_P(ResumeStartTest, ChoosesWhereToStart) {
    EXPECT_EQ(ChooseResumeStart(GetParam().length, GetParam().local), GetParam().start);
}

// Cut to 32 bits, LocalLargerBy4GiB would compare 1000 with 1000 and pass as complete, and
// SmallLocalOfHugeFile would compare 20 with 10 and start from zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResumeStartTest,
    ::testing::Values(
        ResumeCase{"NoLength", 0, 100, ResumeStart::FromZero},
        ResumeCase{"NoLocalFile", 600, 0, ResumeStart::FromZero},
        ResumeCase{"Partial", 600, 300, ResumeStart::SeekTo},
        ResumeCase{"Exact", 600, 600, ResumeStart::AlreadyComplete},
        ResumeCase{"LocalLarger", 600, 900, ResumeStart::FromZero},
        // Sizes whose low 32 bits would mislead a 32-bit comparison.
        ResumeCase{"PartialBeyond4GiB", kFiveGiB, kFiveGiB - 1, ResumeStart::SeekTo},
        ResumeCase{"ExactBeyond4GiB", kFiveGiB, kFiveGiB, ResumeStart::AlreadyComplete},
        ResumeCase{"LocalLargerBy4GiB", 1000, 1000 + (1ULL << 32), ResumeStart::FromZero},
        ResumeCase{"SmallLocalOfHugeFile", (1ULL << 32) + 10, 20, ResumeStart::SeekTo}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(TransferComplete, CutShortOnlyBelowTheLength) {
    EXPECT_TRUE(TransferIsComplete(600, 600));
    EXPECT_TRUE(TransferIsComplete(700, 600));
    // Without a length there is nothing to fall short of, so any count is complete.
    EXPECT_TRUE(TransferIsComplete(17, 0));
    EXPECT_FALSE(TransferIsComplete(599, 600));
    EXPECT_FALSE(TransferIsComplete(1ULL << 32, kFiveGiB));
}

TEST(ProgressText, ShowsTotalAndTheGreaterCount) {
    EXPECT_EQ(ProgressText(512, 600), "512 bytes of 600 ");
    EXPECT_EQ(ProgressText(600, 600), "600 bytes of 600 ");
    // With length 0 the received count is the greater and serves as the total.
    EXPECT_EQ(ProgressText(700, 0), "700 bytes of 700 ");
    EXPECT_EQ(ProgressText(0, 0), "0 bytes of 0 ");
}

TEST(ProgressText, ShowsRealCountsBeyond4GiB) {
    // In 32 bits this would read 1073741312 of 1073741824.
    EXPECT_EQ(ProgressText(kFiveGiB - 512, kFiveGiB), "5368708608 bytes of 5368709120 ");
}

// The full text has 20 + 10 + 20 + 1 = 51 characters, so the cut drops the last digit and the
// trailing space.
TEST(ProgressText, IsCutTo49Characters) {
    const std::string text = ProgressText(UINT64_MAX, UINT64_MAX);
    EXPECT_EQ(text.size(), 49u);
    EXPECT_EQ(text,
              std::string("18446744073709551615 bytes of 18446744073709551615 ").substr(0, 49));
}

}  // namespace
