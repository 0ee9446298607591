// The options of `new` and `settings`: each sets one control of the settings sheet.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "control/SheetState.h"

struct OptionFailure {
    std::string message;
    int exitCode;  // EXIT_USAGE for a wrong value, EXIT_FAILED for a file that cannot be read
};

// Applies the options in order. The first --type replaces every Type row; each --type
// then ticks the next row. --min-kb 0 and --max-kb 0 untick their box.
std::optional<OptionFailure> ApplySheetOptions(const std::vector<ParsedOption>& options,
                                               SheetState& sheet);

// The content of a password file, less one trailing newline.
std::optional<std::string> ReadPasswordFile(const std::string& path, std::string& error);

// An absolute form of a directory given on the command line.
std::string AbsoluteDirectory(const std::string& path);
