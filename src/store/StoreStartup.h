// Bringing the store up and down, without any window: the desktop program and the command
// line both call these.
#pragma once

#include <string>
#include <system_error>

enum class StoreStart {
    Ready,        // the shared connection is open (it may still fail later, silently)
    MissingPath,  // the settings have no "Path": the program must end
};

// Reads "Path", makes sure the database file exists (creating and encrypting a new one),
// opens the shared connection and creates the schema in a new database. A database that
// cannot be created or opened leaves the program running without one, as the data units
// expect.
StoreStart StartStore();

// The data directory in use (valid after StartStore returned Ready).
const std::string& DataDirectory();

// The line a program prints when "Path" is missing: names the settings file and the key.
std::string MissingPathMessage();

// Creates a data directory that is missing, with every missing level above it, for its
// owner only (0700, whatever the umask): the database in it holds the sites' passwords. An
// existing directory is left as it is.
std::error_code CreateDataDirectory(const std::string& path);

// Closes the shared connection.
void StopStore();
