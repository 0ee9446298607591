/*
 * Splits a srcset value into candidates in one forward scan and picks the biggest.
 * SrcsetCandidates takes a URL, lets ReadDescriptors collect the pieces after it and move past the
 * closing comma, and has Described accept or reject the result; a rejected candidate does not stop
 * the scan. BestSrcsetUrl then compares the accepted ones. URLs and descriptors are views into the
 * caller's text, which must outlive them.
 */
#include "platform/SrcsetCandidates.h"

#include <charconv>
#include <cstddef>
#include <string>

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool AllDigits(std::string_view text) {
    // A bare "w" or "h" leaves an empty number, which must not pass as digits.
    if (text.empty())
        return false;
    for (const char c : text) {
        if (!IsDigit(c))
            return false;
    }
    return true;
}

std::size_t SkipDigits(std::string_view text, std::size_t at) {
    while (at < text.size() && IsDigit(text[at]))
        ++at;
    return at;
}

// A valid floating-point number of HTML: an optional minus, digits with an optional fraction
// (or a fraction alone), and an optional exponent. No plus sign, no spaces.
bool IsHtmlFloat(std::string_view text) {
    std::size_t at = 0;
    if (at < text.size() && text[at] == '-')
        ++at;
    const std::size_t whole = at;
    at = SkipDigits(text, at);
    bool digits = at > whole;
    if (at < text.size() && text[at] == '.') {
        // At least one digit must follow the point: ".5" passes, "1." does not.
        const std::size_t fraction = ++at;
        at = SkipDigits(text, at);
        if (at == fraction)
            return false;
        digits = true;
    }
    if (!digits)
        return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '-' || text[at] == '+'))
            ++at;
        // An exponent needs digits after its optional sign, so "1e" and "1e+" fail while "1e3"
        // passes.
        const std::size_t exponent = at;
        at = SkipDigits(text, at);
        if (at == exponent)
            return false;
    }
    return at == text.size();
}

// A number already checked; digits beyond what a double holds still give a large value.
double NumberOf(std::string_view text) {
    double value = 0;
    // from_chars works on a bounded range and ignores the locale, which suits a view into the
    // middle of the attribute.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range)
        return text.front() == '-' ? 0.0 : 1e308;
    (void)end;
    return value;
}

// Reads the descriptors of one candidate from `at`, up to and past the comma that ends it
// (commas inside parentheses do not end it), into `descriptors`; returns where it stopped.
std::size_t ReadDescriptors(std::string_view value, std::size_t at,
                            std::vector<std::string_view>& descriptors) {
    while (at < value.size() && IsSpace(value[at]))
        ++at;
    std::size_t begin = at;
    bool inParens = false;
    // Empty pieces are left out, so Described can call back() on each descriptor.
    const auto take = [&](std::size_t end) {
        if (end > begin)
            descriptors.push_back(value.substr(begin, end - begin));
    };
    for (; at < value.size(); ++at) {
        const char c = value[at];
        // Neither blanks nor commas split inside parentheses: "f(a, b) 2x" gives "f(a, b)" and
        // "2x". Without a closing parenthesis the piece runs to the end of the value.
        if (inParens) {
            if (c == ')')
                inParens = false;
            continue;
        }
        if (IsSpace(c)) {
            take(at);
            // Stops on the last blank of the run, because the loop's own ++at then steps onto the
            // next piece.
            while (at + 1 < value.size() && IsSpace(value[at + 1]))
                ++at;
            begin = at + 1;
        } else if (c == ',') {
            take(at);
            return at + 1;
        } else if (c == '(') {
            inParens = true;
        }
    }
    // The last candidate may have no comma after it; its final piece is taken here.
    take(at);
    return at;
}

// The candidate that the descriptors describe, or none when they are malformed.
std::optional<SrcsetCandidate> Described(std::string_view url,
                                         const std::vector<std::string_view>& descriptors) {
    SrcsetCandidate candidate;
    candidate.url = url;
    bool hasWidth = false;
    bool hasDensity = false;
    bool hasHeight = false;
    for (const std::string_view descriptor : descriptors) {
        const char last = descriptor.back();
        const std::string_view number = descriptor.substr(0, descriptor.size() - 1);
        if (last == 'w' && AllDigits(number)) {
            if (hasWidth || hasDensity)
                return std::nullopt;
            candidate.width = NumberOf(number);
            // A width of 0 stands for "absent" in SrcsetCandidate, so a written "0w" must not be
            // stored.
            if (candidate.width == 0)
                return std::nullopt;
            hasWidth = true;
        } else if (last == 'x' && IsHtmlFloat(number)) {
            if (hasWidth || hasDensity || hasHeight)
                return std::nullopt;
            candidate.density = NumberOf(number);
            if (*candidate.density < 0)
                return std::nullopt;
            hasDensity = true;
        } else if (last == 'h' && AllDigits(number)) {
            if (hasHeight || hasDensity || NumberOf(number) == 0)
                return std::nullopt;
            hasHeight = true;
        } else {
            return std::nullopt;
        }
    }
    // Tested after the loop because the order is free: "50h 100w" is as good as "100w 50h".
    if (hasHeight && !hasWidth)
        return std::nullopt;
    return candidate;
}

}  // namespace

std::vector<SrcsetCandidate> SrcsetCandidates(std::string_view value) {
    std::vector<SrcsetCandidate> candidates;
    std::vector<std::string_view> descriptors;
    std::size_t at = 0;
    for (;;) {
        // Skipping stray commas too keeps ",," from giving an empty candidate, and leaves at least
        // one character for the URL, so back() below is valid.
        while (at < value.size() && (IsSpace(value[at]) || value[at] == ','))
            ++at;
        if (at >= value.size())
            return candidates;
        const std::size_t begin = at;
        // The URL runs to the next blank: "a.png,b.png 2x" holds one URL, while "a.png, b.png 2x"
        // holds two.
        while (at < value.size() && !IsSpace(value[at]))
            ++at;
        std::string_view url = value.substr(begin, at - begin);
        descriptors.clear();
        if (url.back() == ',') {
            // Commas that end the URL end the candidate too: it has no descriptors.
            while (!url.empty() && url.back() == ',')
                url.remove_suffix(1);
        } else {
            at = ReadDescriptors(value, at, descriptors);
        }
        if (std::optional<SrcsetCandidate> candidate = Described(url, descriptors))
            candidates.push_back(*candidate);
    }
}

std::optional<std::string_view> BestSrcsetUrl(std::string_view value) {
    const std::vector<SrcsetCandidate> candidates = SrcsetCandidates(value);
    const SrcsetCandidate* best = nullptr;
    const auto size = [](const SrcsetCandidate& candidate) {
        return candidate.width != 0 ? candidate.width : candidate.density.value_or(1.0);
    };
    // Widths and densities are not comparable: for "a.png 2x, b.png 1w" the plain numbers would
    // choose a.png, but once one width is present the candidates without one are passed over and
    // b.png wins.
    bool widths = false;
    for (const SrcsetCandidate& candidate : candidates)
        widths = widths || candidate.width != 0;
    for (const SrcsetCandidate& candidate : candidates) {
        if (widths && candidate.width == 0)
            continue;
        // The strict comparison keeps the first of equals.
        if (best == nullptr || size(candidate) > size(*best))
            best = &candidate;
    }
    if (best == nullptr)
        return std::nullopt;
    // best points into the local vector, but the URL it holds views the caller's value and stays
    // valid after the return.
    return best->url;
}
