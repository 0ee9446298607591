// Keeping downloaded files inside the download directory.
#pragma once

#include <string_view>

#include "download/ObjectPath.h"

// True when the parts name a file below the download directory: no "." or ".." segment,
// no NUL byte, and a file name that is neither empty nor "." nor "..".
bool IsSafeObjectPath(const ObjectPathParts& parts);

// True when path, read lexically, lies strictly below directory.
bool IsInsideDirectory(std::string_view path, std::string_view directory);
