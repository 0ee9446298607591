/*
 * Stores and reports why links and files of a project failed or were skipped. Failures are written
 * by row ID, and the SQL itself looks up the row's URL; skipped files have no row, so they arrive
 * with their URL. Reports join back to the link or file table by URL, which means the current
 * status there decides what is shown. The Kind letter keeps the same URL apart as link, file and
 * skipped file. Report functions test for the table first and return nothing without it, whereas
 * the writing functions need it to exist.
 */
#include "store/ReasonTable.h"

#include "platform/Database.h"
#include "store/ProjectTables.h"

namespace {

constexpr char kLinkKind[] = "L";
constexpr char kFileKind[] = "F";
constexpr char kSkippedKind[] = "S";

// Takes the URL from the row itself with INSERT ... SELECT: parameter 1 is the reason, parameter 2
// the row ID. An ID without a row selects nothing and so stores nothing. OR REPLACE works through
// the primary key (Kind, URL), so a second failure of the same URL overwrites the first.
std::string RecordFailureSql(std::string_view title, const char* kind, const std::string& table,
                             const char* urlColumn) {
    return "INSERT OR REPLACE INTO " + ReasonTableName(title) + "(Kind, URL, Reason) SELECT '" +
           kind + "', " + urlColumn + ", ? FROM " + table + " WHERE ID = ?";
}

// Expects the URL as the first column and the reason as the second.
std::vector<ReasonLine> ReadLines(Database& db, const std::string& sql) {
    std::vector<ReasonLine> lines;
    Statement select(db, sql);
    while (select.Step())
        lines.push_back(ReasonLine{select.ColumnText(0), select.ColumnText(1)});
    return lines;
}

// The rows of table with a reason of kind whose status is one of statuses, in ID order.
std::string FailedRowsSql(std::string_view title, const std::string& table, const char* urlColumn,
                          const char* kind, std::string_view statuses) {
    // The inner join drops rows that have no reason. statuses is pasted into the IN list as it is,
    // so it must bring its own quotes and commas, as in "'F', 'O'".
    return "SELECT t." + std::string(urlColumn) + ", r.Reason FROM " + table + " AS t JOIN " +
           ReasonTableName(title) + " AS r ON r.Kind = '" + kind + "' AND r.URL = t." + urlColumn +
           " WHERE t.Status IN (" + std::string(statuses) + ") ORDER BY t.ID";
}

}  // namespace

std::string ReasonTableName(std::string_view title) {
    return QuoteIdentifier(std::string(title) + "R");
}

bool HasReasonTable(Database& db, std::string_view title) {
    Statement select =
        db.Cached("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE");
    // sqlite_master holds the bare name, so the unquoted title is bound here; the result of
    // ReasonTableName, with its quotes, would not match.
    select.Bind(1, std::string(title) + "R");
    return select.Step();
}

void CreateReasonTable(Database& db, std::string_view title) {
    db.Exec("CREATE TABLE IF NOT EXISTS " + ReasonTableName(title) +
            "(Kind varChar(1) NOT NULL, URL varChar(255) NOT NULL, Reason varChar(60) NOT NULL, "
            "PRIMARY KEY(Kind, URL))");
}

void DropReasonTable(Database& db, std::string_view title) {
    db.Exec("DROP TABLE IF EXISTS " + ReasonTableName(title));
}

void RecordLinkFailure(Database& db, std::string_view title, int linkRow, std::string_view reason) {
    Statement insert =
        db.Cached(RecordFailureSql(title, kLinkKind, LinkTableName(title), "LinkURL"));
    // Link IDs start at 1, as CreateProjectTables numbers the start link, so row index 0 is ID 1.
    insert.Bind(1, reason).Bind(2, linkRow + 1);
    insert.Run();
}

void RecordFileFailure(Database& db, std::string_view title, int fileRow, std::string_view reason) {
    Statement insert =
        db.Cached(RecordFailureSql(title, kFileKind, FileTableName(title), "FileURL"));
    // File IDs start at 0 with the placeholder row, so here the row index is the ID, without the +
    // 1 used for links.
    insert.Bind(1, reason).Bind(2, fileRow);
    insert.Run();
}

void RecordSkippedFile(Database& db, std::string_view title, std::string_view url,
                       std::string_view reason) {
    // OR IGNORE leaves an existing (Kind, URL) row untouched, which keeps both its first reason
    // and its place in the report.
    Statement insert = db.Cached("INSERT OR IGNORE INTO " + ReasonTableName(title) +
                                 "(Kind, URL, Reason) VALUES('" + kSkippedKind + "', ?, ?)");
    insert.Bind(1, url).Bind(2, reason);
    insert.Run();
}

// Picks the reasons by the rows' present status, so it has to run while the failed rows still
// carry 'F'; after they are queued again it would find none. Reasons of 'O' rows and of skipped
// files stay.
void ForgetRetriedFailures(Database& db, std::string_view title) {
    const std::string reasons = ReasonTableName(title);
    db.Exec("DELETE FROM " + reasons + " WHERE Kind = '" + kLinkKind +
            "' AND URL IN (SELECT LinkURL FROM " + LinkTableName(title) +
            " WHERE Status LIKE 'F')");
    db.Exec("DELETE FROM " + reasons + " WHERE Kind = '" + kFileKind +
            "' AND URL IN (SELECT FileURL FROM " + FileTableName(title) +
            " WHERE Status LIKE 'F')");
}

std::vector<ReasonLine> FailedLinks(Database& db, std::string_view title) {
    if (!HasReasonTable(db, title))
        return {};
    // An "O" row with a reason is a page that was walked although its answer was an error.
    return ReadLines(db,
                     FailedRowsSql(title, LinkTableName(title), "LinkURL", kLinkKind, "'F', 'O'"));
}

std::vector<ReasonLine> FailedFiles(Database& db, std::string_view title) {
    if (!HasReasonTable(db, title))
        return {};
    // An "O" row with a reason is a file that was never to be downloaded (robots.txt).
    return ReadLines(db,
                     FailedRowsSql(title, FileTableName(title), "FileURL", kFileKind, "'F', 'O'"));
}

std::vector<ReasonLine> SkippedFiles(Database& db, std::string_view title) {
    if (!HasReasonTable(db, title))
        return {};
    // A URL skipped once but recorded as a file later is hidden by NOT EXISTS, though its reason
    // stays stored. The rowid follows the order of insertion.
    return ReadLines(db, "SELECT r.URL, r.Reason FROM " + ReasonTableName(title) +
                             " AS r WHERE r.Kind = '" + kSkippedKind +
                             "' AND NOT EXISTS (SELECT 1 FROM " + FileTableName(title) +
                             " AS f WHERE f.FileURL = r.URL) ORDER BY r.rowid");
}

std::optional<std::string> LinkFailureReason(Database& db, std::string_view title, int linkRow) {
    if (!HasReasonTable(db, title))
        return std::nullopt;
    // Does not look at the link's status, so a reason is returned for a row in any state. Row
    // index 4 asks for ID 5.
    Statement select(db, "SELECT r.Reason FROM " + ReasonTableName(title) + " AS r JOIN " +
                             LinkTableName(title) + " AS l ON r.Kind = '" + kLinkKind +
                             "' AND r.URL = l.LinkURL WHERE l.ID = ?");
    select.Bind(1, linkRow + 1);
    if (!select.Step())
        return std::nullopt;
    return select.ColumnText(0);
}
