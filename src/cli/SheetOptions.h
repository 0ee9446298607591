// The options of `new` and `settings`: each sets one control of the settings sheet.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "control/SheetState.h"

// Applies the options, whose values the parser has checked, in order. The first --type
// replaces every Type row; each --type then ticks the next row. --min-kb 0 and --max-kb 0
// untick their box. Returns the message when the password file cannot be read.
std::optional<std::string> ApplySheetOptions(const std::vector<ParsedOption>& options,
                                             SheetState& sheet);

// The message of a failed check of the sheet. The sheet's own number and length messages do
// not say which edit they are about; here they are given the option or argument that set it
// ("--password-file: Please enter no more than 255 characters.").
std::string SheetFailureMessage(const SheetFailure& failure);

// The content of a password file, less one trailing newline.
std::optional<std::string> ReadPasswordFile(const std::string& path, std::string& error);
