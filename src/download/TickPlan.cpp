#include "download/TickPlan.h"

#include "platform/Database.h"

void CommitTickWrites(Database& db, const std::string& quotedTable, const TickWrites& writes) {
    Transaction transaction(db);
    for (const SlotOutcome& outcome : writes.outcomes)
        SetFileStatus(db, quotedTable, outcome.row, outcome.status);
    for (const RowStatus& dropped : writes.dropped)
        SetFileStatus(db, quotedTable, dropped.row, dropped.status);
    for (const RowPath& path : writes.paths)
        SetFileLocalPath(db, quotedTable, path.row, path.path);
    transaction.Commit();
}
