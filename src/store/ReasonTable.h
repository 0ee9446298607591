// The reasons table of a project: why a link or a file failed (the reason of its last
// attempt, or the error status of a page that was walked all the same) and why a wanted file
// was skipped. It sits beside the project's link and file tables, so a report written after a
// restart still tells the reasons, while those tables and their "Select *" columns stay as
// they are. Its name is the title followed by "R" (no other table's name ends so); it is
// created with the project's other tables, or at the start of a run for a project from before
// it, dropped with them, and copied by compaction as every table is. A database without it
// still opens and reports: there are no reasons to read then.
//
// Rows are keyed by kind and URL: a link or file row keeps the reason of its last failure, a
// skipped file the first reason it was skipped for. Every function runs on the connection it
// is given and throws DbError on a failure, for the caller's data unit.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Database;

std::string ReasonTableName(std::string_view title);  // the title followed by "R", quoted

bool HasReasonTable(Database& db, std::string_view title);
void CreateReasonTable(Database& db, std::string_view title);  // unless it exists
void DropReasonTable(Database& db, std::string_view title);    // when it exists

// The reason of the link row with that row index (its ID - 1), replacing an earlier one.
void RecordLinkFailure(Database& db, std::string_view title, int linkRow, std::string_view reason);
// The reason of the file row with that row index (its ID), replacing an earlier one.
void RecordFileFailure(Database& db, std::string_view title, int fileRow, std::string_view reason);
// A wanted file that was not recorded; a URL skipped before keeps its first reason.
void RecordSkippedFile(Database& db, std::string_view title, std::string_view url,
                       std::string_view reason);

// The failed link and file rows lose their reasons: Run's retry queues them again.
void ForgetRetriedFailures(Database& db, std::string_view title);

struct ReasonLine {
    std::string url;
    std::string reason;
    bool operator==(const ReasonLine&) const = default;
};

// In ID order, each with its reason: the link rows "F", and the walked pages whose answer was
// an error (404). Rows without a recorded reason (failed before the table was there) are left
// out.
std::vector<ReasonLine> FailedLinks(Database& db, std::string_view title);
// In ID order: the file rows "F" with a recorded reason, and the rows "O" that were ended
// without a download for a reason (robots.txt).
std::vector<ReasonLine> FailedFiles(Database& db, std::string_view title);
// In the order they were skipped: the wanted files that never became a file row.
std::vector<ReasonLine> SkippedFiles(Database& db, std::string_view title);

// The reason recorded for the link row with that row index; nullopt when there is none.
std::optional<std::string> LinkFailureReason(Database& db, std::string_view title, int linkRow);
