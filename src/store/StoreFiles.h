// The files of a data directory that belong to its database.
#pragma once

#include <string>

// True when path names the database file of dataDirectory, or one of the files that come with
// it (write-ahead log, shared memory, journal, run lock): nothing may be downloaded over them.
// Always false for an empty dataDirectory.
bool IsStoreFile(const std::string& path, const std::string& dataDirectory);
