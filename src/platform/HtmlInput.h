// The text as the HTML parser reads it: code points that HTML does not allow in a document
// (controls other than white space and NUL, U+007F to U+009F, noncharacters) become U+FFFD,
// as in the gumbo walk that the differential test compares the walk with.
#pragma once

#include <string>
#include <string_view>

// utf8 must be valid UTF-8. The result views utf8 itself when nothing is replaced, else
// storage.
std::string_view HtmlInputText(std::string_view utf8, std::string& storage);
