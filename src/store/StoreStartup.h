// Bringing the store up and down, without any window: the desktop program and the command
// line both call these.
#pragma once

#include <memory>
#include <string>
#include <system_error>

#include "store/Store.h"

// Reads "Path", creates that directory when it is missing (CreateDataDirectory; never the
// command line's --data-dir), makes sure the database file exists (creating and encrypting a new
// one), opens this thread's connection and creates the schema in a new database. The program's main
// owns the store it returns, for as long as the program works on the database; nullptr when the
// settings have no "Path" (the program must end). A database that cannot be created or opened
// leaves the program running with a store whose every use fails, as the data units expect.
std::unique_ptr<Store> StartStore();

// The line a program prints when "Path" is missing: names the settings file and the key.
std::string MissingPathMessage();

// Creates a data directory that is missing, with every missing level above it, for its
// owner only (0700, whatever the umask): the database in it holds the sites' passwords. An
// existing directory is left as it is.
std::error_code CreateDataDirectory(const std::string& path);
