// The master table quorvane and its three template rows, created once with a new database.
#pragma once

class Database;

// The layout of the database file, kept in its PRAGMA user_version: 1 up to the master
// table's last column ifretryfailed (and ID), 2 with the web settings appended after ID.
inline constexpr int kSchemaVersion = 2;

// Creates the master table and inserts template rows 0, 1 and 2, in that order, and records
// kSchemaVersion. Throws at the first failing statement; the ones after it are not run.
void CreateSchema(Database& db);

// Brings the master table of an older file up to kSchemaVersion: adds each web setting column
// it lacks, with its default, and records the version. Rows are kept; a file without a master
// table is left alone.
void UpgradeSchema(Database& db);

// The file's PRAGMA user_version.
int SchemaVersion(Database& db);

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
