// The 16-byte scans find what a byte-by-byte search finds: the byte sought at every place
// around the block boundaries, texts shorter than a block (the plain loop), starts inside a
// block, and bytes at 0x80 and above (negative as signed, which the SSE2 compares see).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ByteScan.h"

namespace {

struct Scan {
    const char* name;
    std::function<std::size_t(std::string_view, std::size_t)> scan;
    std::function<bool(unsigned char)> stops;  // the bytes the scan stops at
};

bool IsBlank(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

const std::vector<Scan>& Scans() {
    static const std::vector<Scan> scans = {
        {"FindAny",
         [](std::string_view text, std::size_t from) {
             return byte_scan::FindAny(text, from, '<', '&', '\0');
         },
         [](unsigned char c) { return c == '<' || c == '&' || c == '\0'; }},
        {"FindByte",
         [](std::string_view text, std::size_t from) {
             return byte_scan::FindByte(text, from, '"');
         },
         [](unsigned char c) { return c == '"'; }},
        {"SkipAscii", byte_scan::SkipAscii, [](unsigned char c) { return c >= 0x80; }},
        {"FindControlOrNonAscii", byte_scan::FindControlOrNonAscii,
         [](unsigned char c) { return (c < 0x20 && !IsBlank(c)) || c >= 0x7F; }},
    };
    return scans;
}

std::size_t Naive(const Scan& scan, std::string_view text, std::size_t from) {
    for (std::size_t at = from; at < text.size(); ++at) {
        if (scan.stops(static_cast<unsigned char>(text[at])))
            return at;
    }
    return text.size();
}

// A filler that none of the scans stops at.
std::string Filler(std::size_t size) {
    std::string text;
    for (std::size_t i = 0; i < size; ++i)
        text += static_cast<char>('a' + i % 26);
    return text;
}

TEST(ByteScan, FindsEveryByteItStopsAtWhereverItStands) {
    for (const Scan& scan : Scans()) {
        for (int byte = 0; byte < 256; ++byte) {
            for (const std::size_t size : {1u, 15u, 16u, 17u, 40u}) {
                for (std::size_t at = 0; at < size; ++at) {
                    std::string text = Filler(size);
                    text[at] = static_cast<char>(byte);
                    for (const std::size_t from : {std::size_t{0}, std::size_t{1}, at}) {
                        if (from > size)
                            continue;
                        ASSERT_EQ(scan.scan(text, from), Naive(scan, text, from))
                            << scan.name << " byte " << byte << " at " << at << " of " << size
                            << " from " << from;
                    }
                }
            }
        }
    }
}

TEST(ByteScan, GivesTheEndWhenNothingStopsIt) {
    for (const Scan& scan : Scans()) {
        for (const std::size_t size : {0u, 5u, 16u, 33u}) {
            const std::string text = Filler(size);
            EXPECT_EQ(scan.scan(text, 0), size) << scan.name;
            EXPECT_EQ(scan.scan(text, size), size) << scan.name;
        }
    }
}

TEST(ByteScan, StopsAtTheFirstOfSeveral) {
    std::string text = Filler(48);
    text[20] = text[3] = text[40] = '"';
    text[20] = '<';
    EXPECT_EQ(byte_scan::FindAny(text, 0, '<', '&', '\0'), 20u);
    EXPECT_EQ(byte_scan::FindByte(text, 0, '"'), 3u);
    EXPECT_EQ(byte_scan::FindByte(text, 4, '"'), 40u);
}

// The white-space rule byte by byte: blanks become ' ', a blank after a blank is left out.
std::string NaiveCollapse(std::string_view text, bool& afterBlank) {
    std::string out;
    for (const char c : text) {
        const bool blank = IsBlank(static_cast<unsigned char>(c));
        if (!(blank && afterBlank))
            out += blank ? ' ' : c;
        afterBlank = blank;
    }
    return out;
}

TEST(ByteScan, CollapsesBlanksAsTheRuleDoes) {
    // Texts of words and runs of every blank (and \v, which is none), across block boundaries.
    const std::string_view alphabet("ab \n\t\f\r\v", 8);
    std::uint32_t seed = 1;
    for (int sample = 0; sample < 4000; ++sample) {
        seed = seed * 1103515245u + 12345u;
        const std::size_t size = (seed >> 8) % 50;
        std::string text;
        for (std::size_t i = 0; i < size; ++i) {
            seed = seed * 1103515245u + 12345u;
            // Mostly letters, so that many blocks hold single blanks only.
            const std::size_t pick = (seed >> 8) % 16;
            text += pick < 8 ? 'a' : alphabet[pick - 8];
        }
        for (const bool startAfterBlank : {false, true}) {
            bool expectedAfter = startAfterBlank;
            const std::string expected = NaiveCollapse(text, expectedAfter);
            std::string out(text.size(), '?');
            bool after = startAfterBlank;
            const char* const end = byte_scan::CollapseBlanks(text, out.data(), after);
            out.resize(static_cast<std::size_t>(end - out.data()));
            ASSERT_EQ(out, expected) << "sample " << sample << " after " << startAfterBlank;
            ASSERT_EQ(after, expectedAfter) << "sample " << sample;
        }
    }
}

}  // namespace
