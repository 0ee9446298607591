/*
 * Rewrites a path in one pass from left to right. ExpandDataPath settles a leading tilde, then
 * hands the text from each dollar sign to VariableAt, which returns the replacement and how many
 * characters it stands for. Values are looked up anew each time, and an unset environment variable
 * counts as an empty one.
 */
#include "platform/DataPathExpansion.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

namespace {

std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string HomeDirectory() {
    std::string home = EnvironmentValue("HOME");
    if (!home.empty())
        return home;
    if (const passwd* account = ::getpwuid(::getuid()); account != nullptr)
        return account->pw_dir != nullptr ? account->pw_dir : "";
    return {};
}

std::string DataHome() {
    const std::string data = EnvironmentValue("XDG_DATA_HOME");
    return data.empty() ? HomeDirectory() + "/.local/share" : data;
}

bool IsNameCharacter(char c) {
    return c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

struct Variable {
    std::size_t length;  // of its spelling in the value, "$" and braces included
    std::string value;
};

// The variable spelled at the start of `text` (which starts with '$'), when it is one of ours.
std::optional<Variable> VariableAt(std::string_view text) {
    const bool braced = text.size() > 1 && text[1] == '{';
    const std::size_t start = braced ? 2 : 1;
    std::size_t end = start;
    while (end < text.size() && IsNameCharacter(text[end]))
        ++end;
    // An unclosed brace, as in "${HOME/x", is no variable, so the text stays as written.
    if (braced && (end >= text.size() || text[end] != '}'))
        return std::nullopt;
    // The longest run of name characters is compared whole: "$HOMER" is not "$HOME" followed by
    // "R".
    const std::string_view name = text.substr(start, end - start);
    // For "${HOME}/x", end is 6, at the closing brace, so length is 7.
    const std::size_t length = braced ? end + 1 : end;
    if (name == "HOME")
        return Variable{length, HomeDirectory()};
    if (name == "XDG_DATA_HOME")
        return Variable{length, DataHome()};
    return std::nullopt;
}

}  // namespace

std::string ExpandDataPath(std::string_view value) {
    std::string expanded;
    std::size_t at = 0;
    if (value == "~" || value.starts_with("~/")) {
        expanded = HomeDirectory();
        at = 1;
    }
    while (at < value.size()) {
        const std::size_t dollar = value.find('$', at);
        // Without a further '$', dollar is npos and substr clamps the huge count to the rest.
        expanded.append(value.substr(at, dollar - at));
        if (dollar == std::string_view::npos)
            break;
        if (const std::optional<Variable> variable = VariableAt(value.substr(dollar))) {
            // The value goes straight to the output and is not scanned, so a '$' inside it stays
            // literal.
            expanded += variable->value;
            at = dollar + variable->length;
        } else {
            expanded += '$';
            at = dollar + 1;
        }
    }
    return expanded;
}
