// The agent name that every request of the program sends, pages and downloads alike.
#pragma once

#include <string_view>

inline constexpr std::string_view kAgentName = "Microsoft Internet Explorer";
