/*
 * Looks up a command-line option in a constant table and judges its value. FindOption matches the
 * name first and the command second, and the row it returns carries the predicate for the value
 * and the wording that ExpectedMessage puts into a refusal. ScopeChoice and ExistingChoice serve
 * both the predicates here and the code that fills the settings sheet, so a word that passes the
 * check also has a number to apply. Nothing here changes at run time.
 */
#include "cli/OptionTable.h"

#include <algorithm>
#include <array>
#include <climits>
#include <utility>

#include "cli/AbsoluteDirectory.h"
#include "cli/LineFit.h"
#include "control/SheetState.h"
#include "platform/Settings.h"
#include "store/ProjectRecord.h"

namespace {

// The lengths the settings sheet's edits take, in characters.
constexpr std::size_t kMaxDirectory = 260;
// The wording in kOptions spells these limits out as text, so a changed limit needs its message
// changed with it.
constexpr std::size_t kMaxPictureFilter = 250;
constexpr std::size_t kMaxExtension = 10;
constexpr std::size_t kMaxFilterText = 255;
constexpr std::size_t kMaxUserName = 255;

using Choice = std::pair<std::string_view, int>;
// The accepted words appear a second time in the expected text of --scope, and those of kExisting
// in that of --existing.
constexpr std::array kScopes = {Choice{"all", SCAN_ALL}, Choice{"site", SCAN_SITE},
                                Choice{"subfolder", SCAN_SUBFOLDER}};
constexpr std::array kExisting = {Choice{"rename", SAVE_AS_OTHER}, Choice{"overwrite", OVERWRITE},
                                  Choice{"resume", RESUME}};

// The match is exact and case-sensitive: "site" is found, "Site" gives nullopt.
template <std::size_t N>
std::optional<int> Find(const std::array<Choice, N>& choices, std::string_view word) {
    for (const auto& [name, value] : choices) {
        if (name == word)
            return value;
    }
    return std::nullopt;
}

bool NotEmpty(std::string_view value) {
    return !value.empty();
}

bool Crawlers(std::string_view value) {
    return ParseCrawlerCount(std::string(value)).has_value();
}

// The numbers are read as the sheet reads its number edits.
bool Downloads(std::string_view value) {
    // CheckNumber yields a result when it refuses the number, so the negation turns "no complaint"
    // into "accepted".
    return !CheckNumber(value, 1, 200);
}

bool Depth(std::string_view value) {
    return !CheckNumber(value, 0, 20000);
}

bool HostConnections(std::string_view value) {
    return !CheckNumber(value, 0, 200);
}

bool HostDelay(std::string_view value) {
    return !CheckNumber(value, 0, 600000);
}

bool SizeKb(std::string_view value) {
    // INT_MAX is the 2147483647 named in the messages of --min-kb and --max-kb.
    return !CheckNumber(value, 0, INT_MAX);
}

// The directory is stored in its absolute form, and that is what must fit.
bool Directory(std::string_view value) {
    return !value.empty() && Columns(AbsoluteDirectory(std::string(value))) <= kMaxDirectory;
}

// An empty text is accepted; applying it later turns the picture filter off.
bool PictureFilter(std::string_view value) {
    return Columns(value) <= kMaxPictureFilter;
}

bool Type(std::string_view value) {
    const TypeValue type = SplitTypeValue(value);
    // Only the extension must be present: "jpg" and "jpg:thumb" pass, while ":thumb" has an
    // extension of 0 characters and is refused. Columns counts characters, so a two-byte letter
    // counts once.
    const std::size_t extension = Columns(type.extension);
    return extension >= 1 && extension <= kMaxExtension && Columns(type.filter) <= kMaxFilterText;
}

bool Scope(std::string_view value) {
    return ScopeChoice(value).has_value();
}

bool Existing(std::string_view value) {
    return ExistingChoice(value).has_value();
}

bool UserName(std::string_view value) {
    return Columns(value) <= kMaxUserName;
}

using enum OptionScope;

// A flag has nullptr as its predicate, which is what takesValue() reads, and an empty expected
// text. Names must stay unique, because FindOption stops at the first match and checks the scope
// of that row alone.
constexpr std::array kOptions = {
    OptionSpec{"--help", AnyCommand, "", nullptr},
    OptionSpec{"-h", AnyCommand, "", nullptr},
    OptionSpec{"--version", BeforeCommand, "", nullptr},
    OptionSpec{"--data-dir", AnyCommand, "a directory path", NotEmpty},
    OptionSpec{"--user-agent", AnyCommand, "a text", NotEmpty},
    OptionSpec{"--proxy", AnyCommand, "a proxy URL", NotEmpty},
    OptionSpec{"--crawlers", NewAndRun, "an integer from 1 to 64", Crawlers},
    OptionSpec{"--no-run", NewOnly, "", nullptr},
    OptionSpec{"--dir", NewAndSettings,
               "a directory path, at most 260 characters in its absolute form", Directory},
    OptionSpec{"--pictures", NewAndSettings, "", nullptr},
    OptionSpec{"--no-pictures", NewAndSettings, "", nullptr},
    OptionSpec{"--picture-filter", NewAndSettings, "a text of up to 250 characters", PictureFilter},
    OptionSpec{"--type", NewAndSettings,
               "EXT or EXT:FILTER, an extension of 1 to 10 characters and a filter text of up "
               "to 255",
               Type},
    OptionSpec{"--min-kb", NewAndSettings, "an integer from 0 to 2147483647 (0: no limit)", SizeKb},
    OptionSpec{"--max-kb", NewAndSettings, "an integer from 0 to 2147483647 (0: no limit)", SizeKb},
    OptionSpec{"--downloads", NewAndSettings, "an integer from 1 to 200", Downloads},
    OptionSpec{"--depth", NewAndSettings, "an integer from 0 to 20000", Depth},
    OptionSpec{"--scope", NewAndSettings, "one of all, site, subfolder", Scope},
    OptionSpec{"--existing", NewAndSettings, "one of rename, overwrite, resume", Existing},
    OptionSpec{"--restore-dirs", NewAndSettings, "", nullptr},
    OptionSpec{"--flat", NewAndSettings, "", nullptr},
    OptionSpec{"--retry-failed", NewAndSettings, "", nullptr},
    OptionSpec{"--no-retry-failed", NewAndSettings, "", nullptr},
    OptionSpec{"--user", NewAndSettings, "a name of up to 255 characters", UserName},
    OptionSpec{"--password-file", NewAndSettings, "the path of a file", NotEmpty},
    OptionSpec{"--make-default", NewAndSettings, "", nullptr},
    OptionSpec{"--responsive-pictures", NewAndSettings, "", nullptr},
    OptionSpec{"--no-responsive-pictures", NewAndSettings, "", nullptr},
    OptionSpec{"--obey-robots", NewAndSettings, "", nullptr},
    OptionSpec{"--no-obey-robots", NewAndSettings, "", nullptr},
    OptionSpec{"--host-connections", NewAndSettings, "an integer from 0 to 200 (0: no limit)",
               HostConnections},
    OptionSpec{"--host-delay-ms", NewAndSettings, "an integer from 0 to 600000", HostDelay},
    OptionSpec{"--cookies", NewAndSettings, "", nullptr},
    OptionSpec{"--no-cookies", NewAndSettings, "", nullptr},
    OptionSpec{"--cookies-file", NewAndSettings, "the path of a file", NotEmpty},
};

// An empty command means the option stands before the command, which only AnyCommand and
// BeforeCommand allow.
bool InScope(OptionScope scope, std::string_view command) {
    switch (scope) {
        case AnyCommand:
            return true;
        case BeforeCommand:
            return command.empty();
        case NewAndRun:
            return command == "new" || command == "run";
        case NewAndSettings:
            return command == "new" || command == "settings";
        case NewOnly:
            return command == "new";
    }
    // Reached only by a value outside the enumerators, since each case above returns.
    return false;
}

}  // namespace

const OptionSpec* FindOption(std::string_view command, std::string_view name) {
    const auto found = std::find_if(kOptions.begin(), kOptions.end(),
                                    [&](const OptionSpec& option) { return option.name == name; });
    // The end test must come first, because found may not be dereferenced at the end. An option
    // known to another command gives the same nullptr as an unknown one: "--no-run" with "run" is
    // not found.
    if (found == kOptions.end() || !InScope(found->scope, command))
        return nullptr;
    // The pointer refers to the constant table, so it stays valid for the whole program and the
    // caller must not free it.
    return &*found;
}

// Meant for options that take a value; a flag has no expected text to fill in.
std::string ExpectedMessage(const OptionSpec& option) {
    return std::string(option.name) + ": expected " + std::string(option.expected);
}

std::optional<int> ScopeChoice(std::string_view word) {
    return Find(kScopes, word);
}

std::optional<int> ExistingChoice(std::string_view word) {
    return Find(kExisting, word);
}

// Both parts are views into value, so the caller's text must outlive them. Only the first colon
// splits: "jpg:a:b" gives "jpg" and "a:b". Without a colon the filter is empty, just as for
// "jpg:".
TypeValue SplitTypeValue(std::string_view value) {
    const std::size_t colon = value.find(':');
    if (colon == std::string_view::npos)
        return {value, {}};
    return {value.substr(0, colon), value.substr(colon + 1)};
}
