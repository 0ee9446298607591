/*
 * Checks paths by their text alone, so symbolic links are not resolved here. IsSafeObjectPath
 * looks at the split parts of an object path, and IsInsideDirectory compares a whole path with a
 * directory, component by component.
 */
#include "download/PathContainment.h"

#include <algorithm>
#include <filesystem>

namespace {

bool IsDotSegment(std::string_view segment) {
    return segment == "." || segment == "..";
}

bool HasDotSegment(std::string_view directory) {
    std::size_t start = 0;
    // With "<=" the text after the last slash is looked at too, even when it is empty: for "a/"
    // the last segment starts at 2, the size, which substr allows.
    while (start <= directory.size()) {
        const std::size_t slash = std::min(directory.find('/', start), directory.size());
        if (IsDotSegment(directory.substr(start, slash - start)))
            return true;
        start = slash + 1;
    }
    return false;
}

std::filesystem::path NormalDirectory(std::string_view directory) {
    std::filesystem::path normal = std::filesystem::path(directory).lexically_normal();
    // A trailing slash leaves an empty last component, so "/dl/" would not match the start of
    // "/dl/a"; the root "/" is kept as it is.
    if (!normal.has_filename() && normal.has_relative_path())
        normal = normal.parent_path();
    return normal;
}

}  // namespace

bool IsSafeObjectPath(const ObjectPathParts& parts) {
    // The parts are joined again because SplitObjectPath turns ".." into the name "." and the
    // extension ".".
    const std::string fileName = parts.name + parts.extension;
    if (fileName.empty() || IsDotSegment(fileName))
        return false;
    if (fileName.find('\0') != std::string::npos)
        return false;
    if (parts.directory.find('\0') != std::string::npos)
        return false;
    return !HasDotSegment(parts.directory);
}

bool IsInsideDirectory(std::string_view path, std::string_view directory) {
    if (directory.empty())
        return false;
    const std::filesystem::path base = NormalDirectory(directory);
    const std::filesystem::path file = std::filesystem::path(path).lexically_normal();
    if (!file.has_filename())
        return false;
    const auto [baseEnd, rest] = std::mismatch(base.begin(), base.end(), file.begin(), file.end());
    if (baseEnd != base.end() || rest == file.end())
        return false;
    auto fileIt = rest;
    // Normalising keeps leading ".." parts of a relative path: "../../x" starts with the base ".."
    // and still lies outside it.
    return std::none_of(fileIt, file.end(), [](const auto& part) { return part == ".."; });
}
