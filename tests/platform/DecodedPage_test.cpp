// A UTF-8 page skips the conversion only when that changes nothing: DecodedPage gives what
// DecodeToUtf8 gives for every charset label and every kind of byte sequence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Charset.h"

namespace {

// Compares DecodedPage with DecodeToUtf8 for each pair of sample and charset label, so the
// shortcut for valid UTF-8 cannot drift from the full conversion. The second test checks that the
// shortcut is really taken, by looking at where the returned view points.
TEST(DecodedPage, GivesWhatTheConversionGives) {
    const std::vector<std::string> samples = {
        "",
        "plain ascii <p>text</p>",
        "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
        std::string("nul\0inside", 10),
        "\xEF\xBB\xBF"
        "bom first",
        "\xEF\xBB\xBF",
        "mid \xEF\xBB\xBF bom",
        "cut \xE2\x82",
        "cut \xF0\x9F\x98",
        "lone \x80 continuation",
        "bad lead \xFF\xFE",
        "overlong \xC0\xAF \xE0\x80\xAF \xF0\x80\x80\xAF",
        "surrogate \xED\xA0\x80 \xED\xBF\xBF",
        "beyond \xF4\x90\x80\x80 \xF5\x80\x80\x80",
        "largest \xF4\x8F\xBF\xBF",
        "nonchar \xEF\xBF\xBE \xEF\xBF\xBF \xEF\xB7\x90",
        "controls \x01\x7F\xC2\x80\xC2\x9F",
        "\xFE\xFF\x00<\x00p",
        "latin1 caf\xE9",
        std::string(20, 'a') + "\xC3" + std::string(20, 'b'),
    };
    // Spellings of UTF-8, an empty label, an unknown one and two other encodings, so both the
    // shortcut and the conversion are reached.
    const std::vector<std::string> charsets = {
        "UTF-8",        "utf8",        "Utf-8",   "", "unicode-1-1-utf-8",
        "windows-1252", "no-such-set", "UTF-16LE"};
    for (const std::string& charset : charsets) {
        for (const std::string& bytes : samples) {
            // Fresh for each pair, and alive until the comparison ends because the returned view
            // may point into it.
            std::string storage;
            EXPECT_EQ(std::string(DecodedPage(bytes, charset, storage)),
                      DecodeToUtf8(bytes, charset))
                << charset << ": " << testing::PrintToString(bytes);
        }
    }
}

TEST(DecodedPage, ValidUtf8IsNotCopied) {
    const std::string page = "\xEF\xBB\xBF<p>caf\xC3\xA9</p>";
    std::string storage;
    const std::string_view text = DecodedPage(page, "utf-8", storage);
    // The view starts inside page itself, 3 bytes in, past the byte order mark EF BB BF.
    EXPECT_EQ(text.data(), page.data() + 3);
    EXPECT_TRUE(storage.empty());
}

}  // namespace
