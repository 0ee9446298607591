// Directories given on the command line, made absolute against the working directory.
#pragma once

#include <string>

// An absolute, normalised form of path; path itself when it has none.
std::string AbsoluteDirectory(const std::string& path);
