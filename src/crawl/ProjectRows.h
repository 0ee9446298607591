// The crawl engine's statements on the running project's link and file tables. Rows are
// addressed by their primary key: a link row's index is its ID - 1, a file row's index its ID.
// Every function runs on the connection it is given (the calling thread's connection of the
// run's store) and throws DbError on a failure, for the caller's data unit.
#pragma once

#include <optional>
#include <string>
#include <string_view>

class Database;
class Statement;

struct QueuedLink {
    int row = 0;  // row index
    std::string url;
    int depth = 0;
};

struct LinkScan {
    int rowsPassed = 0;                // rows before the queued one (or to the end of the table)
    std::optional<QueuedLink> queued;  // the first row from the start whose Status is "D"
};

// From row index from on, in ID order: the first row whose Status is exactly "D".
LinkScan ScanForQueuedLink(Database& db, std::string_view title, int from);

// Status of the link row with that row index ("O" or "F").
void SetLinkStatus(Database& db, std::string_view title, int row, std::string_view status);

struct NewLinkRow {
    std::string url;
    int head = 0;
    int tail = 0;
    int depth = 0;
    int id = 0;
};
void InsertLinkRow(Database& db, std::string_view title, const NewLinkRow& link);
void InsertFileRow(Database& db, std::string_view title, std::string_view url, int id);

// The inserts' statements, for a caller that inserts many rows with one of each: the SQL text
// of the project's table, and the run of the prepared statement with one row's values (the
// statement is reset afterwards, also when the insert failed).
std::string LinkInsertSql(std::string_view title);
std::string FileInsertSql(std::string_view title);
void RunLinkInsert(Statement& insert, const NewLinkRow& link);
void RunFileInsert(Statement& insert, std::string_view url, int id);
