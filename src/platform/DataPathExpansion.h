// The settings' "Path" may name the user's own data directory, so that one system-wide
// settings file serves every user: a leading "~", "$HOME" and "$XDG_DATA_HOME" (also written
// "${HOME}", "${XDG_DATA_HOME}") stand for the user's directories. Nothing else is expanded.
#pragma once

#include <string>
#include <string_view>

// `value` with those names replaced: "~" and $HOME by the home directory ($HOME, else the
// account's), $XDG_DATA_HOME by its value, or by HOME/.local/share when it is unset or empty.
std::string ExpandDataPath(std::string_view value);
