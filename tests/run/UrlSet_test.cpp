// The compact URL set answers as a set of strings does: across its growth, across the ends of
// its text blocks, for texts that differ only at their end, the empty text and texts longer
// than a block, after a move and after Clear, and after entries are erased.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "run/UrlSet.h"

namespace {

std::string Url(int n) {
    return "http://site.test/dir" + std::to_string(n % 97) + "/page" + std::to_string(n) + ".html";
}

TEST(UrlSet, InsertsEachTextOnceAndFindsOnlyWhatWasInserted) {
    const std::string longUrl = "http://site.test/" + std::string(70 * 1024, 'x');
    const struct {
        std::string url;
        bool isNew;
    } steps[] = {
        {"http://site.test/a", true},
        {"http://site.test/a/", true},
        {"http://site.test/a", false},
        {"", true},
        {"", false},
        {longUrl, true},
        {longUrl + "y", true},
        {longUrl, false},
        {"http://site.test/b", true},
    };
    UrlSet set;
    for (const auto& step : steps)
        EXPECT_EQ(set.Insert(step.url), step.isNew) << step.url.substr(0, 40);
    EXPECT_EQ(set.Size(), 6u);
    for (const auto& step : steps)
        EXPECT_TRUE(set.Contains(step.url)) << step.url.substr(0, 40);
    EXPECT_FALSE(set.Contains("http://site.test/"));
    EXPECT_FALSE(set.Contains("http://site.test/a//"));
    EXPECT_FALSE(set.Contains(longUrl.substr(0, longUrl.size() - 1)));
}

TEST(UrlSet, ManyUrlsStayFoundThroughGrowthMoveAndClear) {
    constexpr int kUrls = 150000;  // many table doublings and some 150 text blocks
    UrlSet set;
    for (int n = 0; n < kUrls; n += 2)
        ASSERT_TRUE(set.Insert(Url(n)));
    UrlSet moved = std::move(set);
    for (int n = 1; n < kUrls; n += 2)
        ASSERT_TRUE(moved.Insert(Url(n)));
    EXPECT_EQ(moved.Size(), static_cast<std::size_t>(kUrls));
    for (int n = 0; n < kUrls; ++n)
        ASSERT_TRUE(moved.Contains(Url(n))) << n;
    for (int n = kUrls; n < kUrls + 1000; ++n)
        ASSERT_FALSE(moved.Contains(Url(n))) << n;
    moved.Clear();
    EXPECT_EQ(moved.Size(), 0u);
    EXPECT_FALSE(moved.Contains(Url(0)));
    EXPECT_TRUE(moved.Insert(Url(0)));
    EXPECT_TRUE(moved.Contains(Url(0)));
}

// Erasing from a table of long probe runs (it is filled to three quarters before each growth)
// must keep every other entry reachable: a std::set that gets the same steps says what is in.
TEST(UrlSet, ErasedEntriesGoAndTheRestStayFound) {
    constexpr int kUrls = 3000;
    UrlSet set;
    std::set<std::string> expected;
    for (int n = 0; n < kUrls; ++n) {
        set.Insert(Url(n));
        expected.insert(Url(n));
    }
    for (int n = 0; n < kUrls; n += 3) {
        ASSERT_TRUE(set.Erase(Url(n))) << n;
        expected.erase(Url(n));
    }
    EXPECT_FALSE(set.Erase(Url(0)));
    EXPECT_FALSE(set.Erase(Url(kUrls)));
    EXPECT_EQ(set.Size(), expected.size());
    for (int n = 0; n < kUrls + 100; ++n)
        ASSERT_EQ(set.Contains(Url(n)), expected.contains(Url(n))) << n;
    for (int n = 0; n < kUrls; n += 3)
        EXPECT_TRUE(set.Insert(Url(n))) << n;
    for (int n = 0; n < kUrls; ++n)
        ASSERT_TRUE(set.Contains(Url(n))) << n;
}

}  // namespace
