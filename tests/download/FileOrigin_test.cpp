// The origin a local file keeps in its attribute: what is written is read back, and a text
// that no download wrote is taken for nothing remembered.
#include <gtest/gtest.h>

#include "download/FileOrigin.h"

namespace {

TEST(FileOrigin, RoundTripsWithAndWithoutItsParts) {
    const FileOrigin origins[] = {
        {"\"v1\"", 600, ""},
        {"Tue, 01 Oct 2024 10:00:00 GMT", 5ULL * 1024 * 1024 * 1024, ""},
        {"", 600, ""},
        {"\"v1\"", std::nullopt, ""},
        {"", std::nullopt, ""},
        {"\"v1\"", 600, SourceKey("http://h/a.zip")},
        {"", std::nullopt, SourceKey("http://h/a.zip")},
    };
    for (const FileOrigin& origin : origins)
        EXPECT_EQ(FileOrigin::Decode(origin.Encode()), origin) << origin.Encode();
}

TEST(FileOrigin, ForeignTextIsNoOrigin) {
    for (const char* text : {"", "600", "6x0\n\"v1\"", "-1\n", " 600\n"})
        EXPECT_FALSE(FileOrigin::Decode(text).has_value()) << text;
}

TEST(FileOrigin, OnlyTheSameVersionOrNothingRememberedMayContinue) {
    const FileOrigin now{"\"v1\"", 600, ""};
    EXPECT_TRUE(MayContinue(std::nullopt, now));
    EXPECT_TRUE(MayContinue(FileOrigin{"\"v1\"", 600, ""}, now));
    EXPECT_FALSE(MayContinue(FileOrigin{"\"v0\"", 600, ""}, now));
    EXPECT_FALSE(MayContinue(FileOrigin{"\"v1\"", 900, ""}, now));
    EXPECT_FALSE(MayContinue(FileOrigin{"", 600, ""}, now));
    // the same version, started for another file row
    const FileOrigin ofRow{"\"v1\"", 600, SourceKey("http://h/x/a.zip")};
    EXPECT_FALSE(MayContinue(FileOrigin{"\"v1\"", 600, SourceKey("http://h/y/a.zip")}, ofRow));
    EXPECT_TRUE(MayContinue(ofRow, ofRow));
}

}  // namespace
