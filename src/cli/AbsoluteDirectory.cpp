/*
 * Resolves a path against the working directory and folds its dots textually, leaving symbolic
 * links unresolved.
 */
#include "cli/AbsoluteDirectory.h"

#include <filesystem>

std::string AbsoluteDirectory(const std::string& path) {
    std::error_code ignored;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
    return absolute.empty() ? path : absolute.lexically_normal().string();
}
