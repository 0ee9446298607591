// Creating the missing directories of a path, level by level.
#pragma once

#include <string_view>

// 1 when every directory of path exists or was created, 0 when one cannot be created
// (errno then tells why). Each "/" after the first character ends a level that is created
// when missing; a path that does not end with "/" is itself created as the last level.
// An empty path returns 1. Callers call it for a path that does not exist yet.
int MakeDirectoryPath(std::string_view path);
