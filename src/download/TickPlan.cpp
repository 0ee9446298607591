/*
 * Merges the planned row updates of a tick and writes them to the database as one unit. The lists
 * go in a fixed order, and since outcomes and dropped both set a status, a row in both ends with
 * the dropped one.
 */
#include "download/TickPlan.h"

#include <iterator>

#include "platform/Database.h"
#include "store/ReasonTable.h"

namespace {

template <typename T>
void MoveAfter(std::vector<T>& into, std::vector<T>&& from) {
    into.insert(into.end(), std::make_move_iterator(from.begin()),
                std::make_move_iterator(from.end()));
}

}  // namespace

void TickWrites::Append(TickWrites&& more) {
    // The elements are moved, but the vectors of more keep their length, so more must not be used
    // afterwards.
    MoveAfter(outcomes, std::move(more.outcomes));
    MoveAfter(dropped, std::move(more.dropped));
    MoveAfter(paths, std::move(more.paths));
    MoveAfter(failures, std::move(more.failures));
}

void CommitTickWrites(Database& db, std::string_view title, const std::string& quotedTable,
                      const TickWrites& writes) {
    Transaction transaction(db, Transaction::Inside::Outer);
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
