#include "download/TickPlan.h"

#include "platform/Database.h"
#include "store/ReasonTable.h"

void CommitTickWrites(Database& db, std::string_view title, const std::string& quotedTable,
                      const TickWrites& writes) {
    Transaction transaction(db);
    for (const SlotOutcome& outcome : writes.outcomes)
        SetFileStatus(db, quotedTable, outcome.row, outcome.status);
    for (const RowStatus& dropped : writes.dropped)
        SetFileStatus(db, quotedTable, dropped.row, dropped.status);
    for (const RowPath& path : writes.paths)
        SetFileLocalPath(db, quotedTable, path.row, path.path);
    for (const RowReason& failure : writes.failures)
        RecordFileFailure(db, title, failure.row, failure.reason);
    transaction.Commit();
}
