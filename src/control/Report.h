// The download report of a project: one line per file found with its outcome,
// then the three counts, then where each file with a local file went, then the links and the
// files that failed and the wanted files that were skipped, each with its reason. Plain
// single-byte text with CR LF line ends.
#pragma once

#include <string>

#include "store/ProjectRecord.h"

class Store;

// Writes the report of project to path (an existing file is replaced). False when
// the file cannot be created; a read failure ends the report where it is, still true.
bool WriteReport(Store& store, const ProjectRecord& project, const std::string& path);
