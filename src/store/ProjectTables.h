// Names of a project's two tables, written as quoted identifiers: the title followed by
// "L" (links) and by "F" (files).
#pragma once

#include <string>
#include <string_view>

std::string LinkTableName(std::string_view title);  // e.g. "pics""L" -> "picsL" quoted
std::string FileTableName(std::string_view title);

// "Select * FROM   %s ORDER BY ID" and the status queries, on a quoted table name.
std::string SelectAllOrdered(std::string_view quotedTable);
std::string SelectByStatus(std::string_view quotedTable, char status);  // 'D', 'O', 'F'

class Database;

// True when the project's file table has its LocalPath column.
bool HasLocalPathColumn(Database& db, std::string_view title);
// Adds the file table's LocalPath column (the local file a row claimed) to a table created
// before it existed; a table that has it is left alone.
void EnsureLocalPathColumn(Database& db, std::string_view title);
