// The one shared connection of the program, used by every thread (serialized mode).
#pragma once

#include <memory>
#include <string>

#include "platform/Database.h"

extern std::unique_ptr<Database> g_connection;

// The shared connection; throws DbError when it is not open (so a data unit ends).
Database& Connection();

// The database file in a data directory: dir + "/QJfenn.qjf".
std::string DatabasePath(const std::string& dataDirectory);

// Opens g_connection on the database of dataDirectory with the password of the settings.
void OpenConnection(const std::string& dataDirectory);

// True when path names the database file of the data directory in use, or one of the files
// that come with it (write-ahead log, shared memory, journal, run lock): nothing may be
// downloaded over them.
bool IsStoreFile(const std::string& path);
void CloseConnection();
