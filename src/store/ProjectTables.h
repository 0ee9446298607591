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
