// Splitting a URL's object path into the parts a local file name is made of.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct ObjectPathParts {
    std::string directory;  // up to and including the last "/" ("/" separated)
    std::string name;       // the file name up to the last "." after the directory
    std::string extension;  // from that "." to the end, dot included; "" when none
};

// Backslashes count as separators too and come out as "/".
ObjectPathParts SplitObjectPath(std::string_view objectPath);

// The object path of a file URL (path plus query), or nullopt when the URL cannot be
// canonicalised and cracked into host and path (a file URL needs no host).
std::optional<std::string> SplitFileUrl(std::string_view url);

// The slot's type text: the extension cut to 20 characters, then without a leading dot.
std::string TypeText(std::string_view extension);
