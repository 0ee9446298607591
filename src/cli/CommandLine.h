// Parsing fennwick-cli's command line: the global options, the subcommand, its arguments
// and its options (in the order given, since later ones win and --type rows count). Every
// option's value is checked here against the option table, so what reaches a command is
// usable; what is left to check is the data (titles, projects, files).
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

struct ParsedOption {
    std::string name;   // "--depth"
    std::string value;  // empty for a flag
};

struct Invocation {
    std::optional<std::string> dataDir;
    // --user-agent and --proxy: stand in for the settings' "UserAgent" and "Proxy".
    std::optional<std::string> userAgent;
    std::optional<std::string> proxy;
    bool help = false;     // --help for the program (no command) or for the command
    bool version = false;  // --version, before any command
    std::string command;   // "" with --help alone
    std::vector<std::string> arguments;
    std::vector<ParsedOption> options;
    std::optional<int> crawlers;  // --crawlers of new and run: 1 to 64
};

struct UsageError {
    std::string message;
    std::string command;  // for the "Try ... --help" line
};

std::variant<Invocation, UsageError> ParseCommandLine(const std::vector<std::string>& args);
