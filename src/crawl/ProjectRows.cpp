#include "crawl/ProjectRows.h"

#include "platform/Database.h"
#include "store/ProjectTables.h"

namespace {

// Columns of "Select *" on a link table.
constexpr int kLinkUrlColumn = 0;
constexpr int kStatusColumn = 2;
constexpr int kDepthColumn = 6;
constexpr int kThreadID = 250;

}  // namespace

LinkScan ScanForQueuedLink(Database& db, std::string_view title, int from) {
    Statement select =
        db.Cached("Select * FROM   " + LinkTableName(title) + " WHERE ID > ? ORDER BY ID");
    select.Bind(1, from);
    LinkScan scan;
    while (select.Step()) {
        if (select.ColumnText(kStatusColumn) == "D") {
            scan.queued = QueuedLink{from + scan.rowsPassed, select.ColumnText(kLinkUrlColumn),
                                     static_cast<int>(select.ColumnInt(kDepthColumn))};
            break;
        }
        ++scan.rowsPassed;
    }
    return scan;
}

bool AnyQueuedLink(Database& db, std::string_view title) {
    Statement select = db.Cached(SelectByStatus(LinkTableName(title), 'D'));
    return select.Step();
}

void SetLinkStatus(Database& db, std::string_view title, int row, std::string_view status) {
    Statement update = db.Cached("UPDATE " + LinkTableName(title) + " SET Status = ? WHERE ID = ?");
    update.Bind(1, status).Bind(2, row + 1);
    update.Run();
}

void InsertLinkRow(Database& db, std::string_view title, const NewLinkRow& link) {
    Statement insert = db.Cached("INSERT INTO " + LinkTableName(title) +
                                 "(LinkURL, ParentURL, Status, head, tail, threadID, depth, ID) "
                                 "VALUES(?, '', 'D', ?, ?, ?, ?, ?)");
    insert.Bind(1, link.url).Bind(2, link.head).Bind(3, link.tail).Bind(4, kThreadID);
    insert.Bind(5, link.depth).Bind(6, link.id);
    insert.Run();
}

void InsertFileRow(Database& db, std::string_view title, std::string_view url, int id) {
    Statement insert = db.Cached("INSERT INTO " + FileTableName(title) +
                                 "(FileURL, Status, ID) VALUES(?, 'D', ?)");
    insert.Bind(1, url).Bind(2, id);
    insert.Run();
}
