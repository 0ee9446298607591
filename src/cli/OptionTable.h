// The options of fennwick-cli: which commands take each one, whether it takes a value, and
// which values it accepts. The parser checks every value against this table, so a value that
// cannot be used is wrong usage (exit 2), with a message that names the option and what it
// takes ("--downloads: expected an integer from 1 to 200").
#pragma once

#include <optional>
#include <string>
#include <string_view>

enum class OptionScope {
    AnyCommand,      // --help, --data-dir: also before the command
    BeforeCommand,   // --version
    NewAndRun,       // --crawlers
    NewAndSettings,  // the settings sheet's options
    NewOnly,         // --no-run
};

struct OptionSpec {
    std::string_view name;
    OptionScope scope;
    std::string_view expected;                // what the value must be; empty for a flag
    bool (*accepts)(std::string_view value);  // nullptr for a flag

    bool takesValue() const { return accepts != nullptr; }
};

// The option `name` as `command` ("" before the command) takes it; nullptr when it has none.
const OptionSpec* FindOption(std::string_view command, std::string_view name);

// "--downloads: expected an integer from 1 to 200".
std::string ExpectedMessage(const OptionSpec& option);

// The link scope of --scope and the rule of --existing for an accepted word.
std::optional<int> ScopeChoice(std::string_view word);
std::optional<int> ExistingChoice(std::string_view word);

// --type EXT[:FILTER] split at its first colon.
struct TypeValue {
    std::string_view extension;
    std::string_view filter;
};
TypeValue SplitTypeValue(std::string_view value);

// How many --type options the sheet's five Type rows take.
constexpr int kMaxTypeOptions = 5;
