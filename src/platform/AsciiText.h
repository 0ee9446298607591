// Small helpers for the ASCII text of protocols and markup (header names, robots.txt fields,
// character references), where the locale must not change what a letter is.
#pragma once

#include <string>
#include <string_view>

// The value of a hexadecimal digit of either case; -1 for any other character.
constexpr int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// text with its ASCII capitals made small; every other byte stays.
inline std::string AsciiLower(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}
