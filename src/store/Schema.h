// The master table quorvane and its three template rows, created once with a new database.
#pragma once

class Database;

// Creates the master table and inserts template rows 0, 1 and 2, in that order.
// Throws at the first failing statement; the ones after it are not run.
void CreateSchema(Database& db);

// Statements of a project's tables.
inline constexpr const char* kCreateLinkTable =
    "CREATE TABLE %s(LinkURL varChar(255) UNIQUE,ParentURL varChar(210),Status varChar(2),"
    "head int,tail int,threadID int,depth int,ID int NOT NULL PRIMARY KEY)";
// The file table's last column, LocalPath, remembers the local file a row claimed; tables
// created before it get it added (EnsureLocalPathColumn).
inline constexpr const char* kCreateFileTable =
    "CREATE TABLE %s(FileURL varChar(255) UNIQUE,Status varChar(2),ID int NOT NULL PRIMARY KEY,"
    "LocalPath TEXT NOT NULL DEFAULT '')";
inline constexpr const char* kLocalPathColumn = "LocalPath TEXT NOT NULL DEFAULT ''";
