// Finding the next byte that matters in a run of text, 16 bytes at a time (SSE2 on x86-64, a
// plain loop elsewhere). Most of a page is long runs of ordinary bytes, which these step over
// without a decision per byte. Internal to the platform layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace byte_scan {

#if defined(__SSE2__)
inline constexpr std::size_t kBlock = 16;

inline __m128i LoadBlock(const char* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

inline std::uint32_t Mask(__m128i matches) {
    return static_cast<std::uint32_t>(_mm_movemask_epi8(matches));
}
#endif

// The first position from `from` on whose byte is a, b or c; text.size() when there is none.
inline std::size_t FindAny(std::string_view text, std::size_t from, char a, char b, char c) {
    const char* const data = text.data();
    std::size_t at = from;
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi8(a);
    const __m128i vb = _mm_set1_epi8(b);
    const __m128i vc = _mm_set1_epi8(c);
    for (; at + kBlock <= text.size(); at += kBlock) {
        const __m128i block = LoadBlock(data + at);
        const std::uint32_t mask =
            Mask(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, va), _mm_cmpeq_epi8(block, vb)),
                              _mm_cmpeq_epi8(block, vc)));
        if (mask != 0)
            return at + static_cast<std::size_t>(__builtin_ctz(mask));
    }
#endif
    for (; at < text.size(); ++at) {
        const char byte = data[at];
        if (byte == a || byte == b || byte == c)
            return at;
    }
    return text.size();
}

// The first position from `from` on whose byte is c; text.size() when there is none. Inline,
// for the short runs (attribute values) where a call to memchr costs more than the scan.
inline std::size_t FindByte(std::string_view text, std::size_t from, char c) {
    return FindAny(text, from, c, c, c);
}

// The first position from `from` on of a byte at 0x80 or above; text.size() when there is none.
inline std::size_t SkipAscii(std::string_view text, std::size_t from) {
    const char* const data = text.data();
    std::size_t at = from;
#if defined(__SSE2__)
    for (; at + kBlock <= text.size(); at += kBlock) {
        const std::uint32_t mask = Mask(LoadBlock(data + at));
        if (mask != 0)
            return at + static_cast<std::size_t>(__builtin_ctz(mask));
    }
#endif
    for (; at < text.size(); ++at) {
        if (static_cast<unsigned char>(data[at]) >= 0x80)
            return at;
    }
    return text.size();
}

// The first position from `from` on of a control byte other than the blanks \t \n \f \r, of
// 0x7F or of a byte at 0x80 or above; text.size() when there is none.
inline std::size_t FindControlOrNonAscii(std::string_view text, std::size_t from) {
    const char* const data = text.data();
    std::size_t at = from;
#if defined(__SSE2__)
    const __m128i below = _mm_set1_epi8(0x20);  // signed: bytes at 0x80 and above count too
    const __m128i del = _mm_set1_epi8(0x7F);
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i newline = _mm_set1_epi8('\n');
    const __m128i formFeed = _mm_set1_epi8('\f');
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    for (; at + kBlock <= text.size(); at += kBlock) {
        const __m128i block = LoadBlock(data + at);
        const __m128i blank = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(block, tab), _mm_cmpeq_epi8(block, newline)),
            _mm_or_si128(_mm_cmpeq_epi8(block, formFeed), _mm_cmpeq_epi8(block, carriageReturn)));
        const __m128i odd = _mm_or_si128(_mm_cmplt_epi8(block, below), _mm_cmpeq_epi8(block, del));
        const std::uint32_t mask = Mask(_mm_andnot_si128(blank, odd));
        if (mask != 0)
            return at + static_cast<std::size_t>(__builtin_ctz(mask));
    }
#endif
    for (; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(data[at]);
        const bool blank = byte == '\t' || byte == '\n' || byte == '\f' || byte == '\r';
        if ((byte < 0x20 && !blank) || byte >= 0x7F)
            return at;
    }
    return text.size();
}

// Copies text to out with every blank (' ', \t, \n, \f, \r) written as ' ' and the blanks
// that follow a blank left out, the page text's white-space rule; afterBlank says whether the
// byte before text counts as a blank (so that a leading blank is left out too) and is updated
// to the last byte. out must have room for text.size() bytes; returns the end of what was
// written. A block of 16 bytes without two blanks in a row, the common case of prose, is
// written in one step.
inline char* CollapseBlanks(std::string_view text, char* out, bool& afterBlank) {
    const char* const data = text.data();
    const auto collapse = [&](std::size_t from, std::size_t to) {
        for (std::size_t at = from; at < to; ++at) {
            const char c = data[at];
            const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
            *out = blank ? ' ' : c;
            out += (blank && afterBlank) ? 0 : 1;
            afterBlank = blank;
        }
    };
    std::size_t at = 0;
#if defined(__SSE2__)
    const __m128i space = _mm_set1_epi8(' ');
    for (; at + kBlock <= text.size(); at += kBlock) {
        const __m128i block = LoadBlock(data + at);
        // \t \n \f \r lie in 0x09..0x0D, which also holds \v (0x0B), not a blank.
        const __m128i fromTab = _mm_sub_epi8(block, _mm_set1_epi8('\t'));
        const __m128i controls =
            _mm_andnot_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('\v')),
                             _mm_cmpeq_epi8(_mm_min_epu8(fromTab, _mm_set1_epi8(4)), fromTab));
        const __m128i blank = _mm_or_si128(controls, _mm_cmpeq_epi8(block, space));
        const std::uint32_t mask = Mask(blank);
        const std::uint32_t previous = (mask << 1) | (afterBlank ? 1u : 0u);
        if ((mask & previous) != 0) {  // a blank to leave out: this block byte by byte
            collapse(at, at + kBlock);
            continue;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                         _mm_or_si128(_mm_andnot_si128(blank, block), _mm_and_si128(blank, space)));
        out += kBlock;
        afterBlank = (mask >> (kBlock - 1)) != 0;
    }
#endif
    collapse(at, text.size());
    return out;
}

}  // namespace byte_scan
