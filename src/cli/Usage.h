// The help texts of fennwick-cli and of each subcommand.
#pragma once

#include <string>
#include <string_view>

// The program's own help (fennwick-cli --help).
std::string ProgramHelp();
// The help of one subcommand; empty when there is no such subcommand.
std::string CommandHelp(std::string_view command);
// "fennwick-cli (1st Fennwick) 1.0.0": the answer to --version.
std::string VersionLine();
// "Try 'fennwick-cli --help' for more information." (or the subcommand's --help).
std::string TryHelpLine(std::string_view command);
