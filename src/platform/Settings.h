// The program's persistent settings: a read-only INI file read through QSettings, organisation
// and application "QJ fennwick", group "Settings": $XDG_CONFIG_HOME/QJ fennwick/QJ fennwick.conf,
// falling back to the system-wide /etc/xdg/QJ fennwick/QJ fennwick.conf. The program never writes
// it.
#pragma once

#include <optional>
#include <string>

// The value "Path": the data directory that holds the database. Empty when missing.
std::optional<std::string> ReadDataPath();

// The value "DatabasePassword", 271543 when missing. Never logged or shown.
std::string DatabasePassword();

// The settings file that is read (the user's file; QSettings falls back to the system's).
std::string SettingsFileName();

// Lets the command line's --data-dir stand in for "Path" for the whole process.
void OverrideDataPath(const std::string& path);
// Ends the override: "Path" is read from the settings file again.
void ClearDataPathOverride();
