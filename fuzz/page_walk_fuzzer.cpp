// Feeds arbitrary pages to the page walk. An input is "base URL\nContent-Type\nbody"; with
// fewer lines the whole input is the body of a page at a fixed address. A body that starts
// as a gzip stream is inflated first, as the page load does with a compressed answer, up to
// the page load's cap of 32 MiB: a small input can then stand for a page that inflates to
// the cap (the walk's memory must stay bounded, see -rss_limit_mb). An input of odd length is
// walked with responsive pictures, one of even length without (a page is walked once, so the inputs
// that inflate to the cap stay as cheap as before); the input is also read as a srcset value
// and as a Retry-After value.
#include <zlib.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/PageWalk.h"
#include "platform/RetryAfter.h"
#include "platform/SrcsetCandidates.h"
#include "platform/Url.h"

namespace {

constexpr std::size_t kMaxPageBytes = 32u * 1024 * 1024;

bool IsGzip(std::string_view body) {
    return body.size() >= 2 && static_cast<unsigned char>(body[0]) == 0x1F &&
           static_cast<unsigned char>(body[1]) == 0x8B;
}

// The inflated body, cut at the cap; as much as inflates when the stream is damaged.
std::string Inflate(std::string_view body) {
    z_stream stream{};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return {};
    std::string page(kMaxPageBytes, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
    stream.avail_in = static_cast<uInt>(body.size());
    stream.next_out = reinterpret_cast<Bytef*>(page.data());
    stream.avail_out = static_cast<uInt>(page.size());
    while (stream.avail_out > 0 && inflate(&stream, Z_NO_FLUSH) == Z_OK) {
    }
    page.resize(page.size() - stream.avail_out);
    inflateEnd(&stream);
    return page;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string_view base = "http://fuzz.test/dir/page.htm";
    std::string_view contentType = "text/html";
    const std::size_t first = input.find('\n');
    const std::size_t second =
        first == std::string_view::npos ? first : input.find('\n', first + 1);
    if (second != std::string_view::npos && !IsGzip(input)) {
        base = input.substr(0, first);
        contentType = input.substr(first + 1, second - first - 1);
        input.remove_prefix(second + 1);
    }
    const std::string inflated = IsGzip(input) ? Inflate(input) : std::string();
    const std::string_view body = IsGzip(input) ? std::string_view(inflated) : input;
    const bool responsivePictures = size % 2 == 1;
    const WalkedPage page =
        WalkPage(body, contentType, base, WalkLimits{.responsivePictures = responsivePictures});
    for (const PageElement& element : page.elements) {
        // Every reported URL is absolute and a path name is never longer than its URL.
        if (element.url.empty() || element.pathname.size() > element.url.size())
            __builtin_trap();
        (void)SchemeOf(element.url);
    }
    // The input as a srcset value: every candidate is a non-empty part of it without blanks,
    // with a positive width or a density that is not negative, never both.
    for (const SrcsetCandidate& candidate : SrcsetCandidates(input)) {
        const bool inside =
            candidate.url.data() >= input.data() &&
            candidate.url.data() + candidate.url.size() <= input.data() + input.size();
        if (!inside || candidate.url.empty() || candidate.width < 0 ||
            (candidate.density && (*candidate.density < 0 || candidate.width != 0)) ||
            candidate.url.find_first_of(" \t\n\r\f") != std::string_view::npos)
            __builtin_trap();
    }
    // The input as a Retry-After value: never a negative delay, never a wait beyond the cap.
    const auto now = std::chrono::system_clock::time_point{} + std::chrono::hours{24 * 365 * 50};
    if (const auto delay = RetryAfterDelay(input, now); delay && delay->count() < 0)
        __builtin_trap();
    if (const auto wait = SlowDownWait(503, input, now); wait && *wait > kLongestServerWait)
        __builtin_trap();
    (void)BestSrcsetUrl(input);
    return 0;
}
