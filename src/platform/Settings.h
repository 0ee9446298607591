// The program's persistent settings: a read-only INI file read through QSettings, organisation
// and application "QJ fennwick", group "Settings": $XDG_CONFIG_HOME/QJ fennwick/QJ fennwick.conf,
// falling back to the system-wide /etc/xdg/QJ fennwick/QJ fennwick.conf. The program never writes
// it.
#pragma once

#include <optional>
#include <string>

// The value "Path": the data directory that holds the database, with "~", $HOME and
// $XDG_DATA_HOME expanded (DataPathExpansion.h). Empty when missing. While the command line's
// --data-dir stands in for it (OverrideDataPath), that directory as it was given.
std::optional<std::string> ReadDataPath();
// Whether --data-dir stands in for "Path" now.
bool DataPathOverridden();

// The value "DatabasePassword", 271543 when missing. Never logged or shown.
std::string DatabasePassword();

// The value "Crawlers": the number of crawler threads of a run, 1 to 64; fallback (5) when
// missing, and when it is no whole number in that range (a warning in fennwick.platform says so).
inline constexpr int kMinCrawlerCount = 1;
inline constexpr int kMaxCrawlerCount = 64;
int ReadCrawlerCount(int fallback);
// The crawler count text means (a setting or an option's value): a whole number of 1 to 64.
std::optional<int> ParseCrawlerCount(const std::string& text);

// The text value key of group [Settings]; "" when missing.
std::string ReadSettingsText(const char* key);

// The settings file that is read (the user's file; QSettings falls back to the system's).
std::string SettingsFileName();

// Lets the command line's --data-dir stand in for "Path" for the whole process.
void OverrideDataPath(const std::string& path);
// Ends the override: "Path" is read from the settings file again.
void ClearDataPathOverride();
