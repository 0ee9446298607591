// HTML5 character references ("&amp;", "&#233;", "&#x20AC;", the legacy names without ";").
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Decodes the character reference that text starts with (text[0] == '&') and appends its
// text to out; returns how many bytes it took, at least one. What is no reference is copied as
// it is. In an attribute value a named reference without ";" that is followed by a letter, a
// digit or "=" stays literal, as browsers keep "?a=1&copy=2" in URLs.
std::size_t DecodeCharacterReference(std::string_view text, bool inAttribute, std::string& out);

// Appends the UTF-8 form of a code point.
void AppendUtf8(char32_t codePoint, std::string& out);
