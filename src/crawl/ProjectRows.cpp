/*
 * Finds the next queued link, changes a link's status and inserts link and file rows with cached
 * statements. Table names are built into the SQL text because SQLite cannot bind them, while the
 * values are bound. The inserts of a single row and the batch in CommitPageRows share the same SQL
 * text and binding functions, so both write rows of the same form.
 */
#include "crawl/ProjectRows.h"

#include "platform/Database.h"
#include "store/ProjectTables.h"

namespace {

// Columns of "Select *" on a link table.
constexpr int kLinkUrlColumn = 0;
// These positions hold only while the table keeps its column order, as the scan selects every
// column.
constexpr int kStatusColumn = 2;
constexpr int kDepthColumn = 6;
constexpr int kThreadID = 250;

}  // namespace

LinkScan ScanForQueuedLink(Database& db, std::string_view title, int from) {
    Statement select =
        db.Cached("Select * FROM   " + LinkTableName(title) + " WHERE ID > ? ORDER BY ID");
    // Row index from has ID from + 1, so "ID > from" starts exactly at that row.
    select.Bind(1, from);
    LinkScan scan;
    while (select.Step()) {
        if (select.ColumnText(kStatusColumn) == "D") {
            // Counting rows gives the index only because the IDs have no gaps: from 5, passing IDs
            // 6 and 7 and stopping at ID 8 gives row 7.
            scan.queued = QueuedLink{from + scan.rowsPassed, select.ColumnText(kLinkUrlColumn),
                                     static_cast<int>(select.ColumnInt(kDepthColumn))};
            break;
        }
        ++scan.rowsPassed;
    }
    return scan;
}

void SetLinkStatus(Database& db, std::string_view title, int row, std::string_view status) {
    Statement update = db.Cached("UPDATE " + LinkTableName(title) + " SET Status = ? WHERE ID = ?");
    update.Bind(1, status).Bind(2, row + 1);
    update.Run();
}

std::string LinkInsertSql(std::string_view title) {
    // Status starts as "D", which is what ScanForQueuedLink looks for, so a new link is queued by
    // its insert alone. The placeholders run in the order RunLinkInsert binds them.
    return "INSERT INTO " + LinkTableName(title) +
           "(LinkURL, ParentURL, Status, head, tail, threadID, depth, ID) "
           "VALUES(?, '', 'D', ?, ?, ?, ?, ?)";
}

std::string FileInsertSql(std::string_view title) {
    return "INSERT INTO " + FileTableName(title) + "(FileURL, Status, ID) VALUES(?, 'D', ?)";
}

namespace {

// Runs a bound insert to its end; it is reset for the next row whether it succeeded or not.
void RunAndReset(Statement& insert) {
    // The destructor resets the statement even when Run throws. Without that, SQLite would refuse
    // the next row's bindings after a duplicate URL.
    struct ResetAtEnd {
        Statement& statement;
        ~ResetAtEnd() { statement.Reset(); }
    } reset{insert};
    insert.Run();
}

}  // namespace

void RunLinkInsert(Statement& insert, const NewLinkRow& link) {
    insert.Bind(1, link.url).Bind(2, link.head).Bind(3, link.tail).Bind(4, kThreadID);
    insert.Bind(5, link.depth).Bind(6, link.id);
    RunAndReset(insert);
}

void RunFileInsert(Statement& insert, std::string_view url, int id) {
    insert.Bind(1, url).Bind(2, id);
    RunAndReset(insert);
}

// The caller picks the ID and tail; nothing here looks up the next free number.
void InsertLinkRow(Database& db, std::string_view title, const NewLinkRow& link) {
    Statement insert = db.Cached(LinkInsertSql(title));
    RunLinkInsert(insert, link);
}

void InsertFileRow(Database& db, std::string_view title, std::string_view url, int id) {
    Statement insert = db.Cached(FileInsertSql(title));
    RunFileInsert(insert, url, id);
}
