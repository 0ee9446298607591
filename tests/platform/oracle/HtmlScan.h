// The small tokenizer that the parser guards share: they look at start tags, their names and
// attributes, comments and raw-text elements the way the HTML tokenizer reads them, without
// building anything.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace gumbo_oracle {

bool IsHtmlSpace(char c);
bool IsAsciiLetter(char c);
std::string LowerTagName(std::string_view text);

// Elements whose content is text up to their end tag.
bool HoldsRawText(std::string_view name);

// The next '<' at or after pos that does not open a comment (comments are skipped whole);
// npos when there is none.
std::size_t NextMarkup(std::string_view html, std::size_t pos);

// Position just after the '>' that ends the tag starting at pos (quotes respected).
std::size_t EndOfTag(std::string_view html, std::size_t pos);

// Where the lower-case needle (starting with '<') starts in html at or after from, ignoring
// ASCII case; html.size() when it does not occur.
std::size_t FindTagNoCase(std::string_view html, std::string_view needle, std::size_t from);

// One attribute of a start tag, as the tokenizer reads it.
struct TagAttribute {
    std::size_t begin = 0;  // its first byte
    std::size_t end = 0;    // just after its value (or its name, without a value)
    std::string name;       // lower case
};

// The attribute that starts at pos (after any blanks and '/'); nullopt at the tag's end, with
// pos on its '>' (or at the end of html).
std::optional<TagAttribute> NextAttribute(std::string_view html, std::size_t& pos);

}  // namespace gumbo_oracle
