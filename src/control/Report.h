// The download report of the current project: one line per file found with its outcome,
// then the three counts, then where each file with a local file went. Plain single-byte
// text with CR LF line ends.
#pragma once

#include <string>

// Writes the report of CurrentProject() to path (an existing file is replaced). False when
// the file cannot be created; a read failure ends the report where it is, still true.
bool WriteReport(const std::string& path);
