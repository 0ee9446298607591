// What one tick of the scheduler does, planned before anything is written: the outcomes of
// the finished slots, the rows it drops, why the failed ones failed, the local paths of the
// rows it starts or will start soon, and those starts. The writes are committed in one
// transaction (a commit costs far more than the updates in it), and a worker starts only once
// the path of its row is committed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "download/FileRows.h"
#include "download/LocalNaming.h"

class Database;

struct SlotOutcome {
    int slot = 0;
    int row = 0;  // the slot's file row index
    std::string_view status;
};

struct RowStatus {
    int row = 0;
    std::string_view status;
};

struct RowPath {
    int row = 0;
    std::string path;
};

// The reason of a file row that becomes "F" (or "O" unloaded), for the project's reasons
// table.
struct RowReason {
    int row = 0;
    std::string reason;
};

struct TickWrites {
    std::vector<SlotOutcome> outcomes;
    std::vector<RowStatus> dropped;
    std::vector<RowPath> paths;
    std::vector<RowReason> failures;  // only when the run keeps reasons

    bool Empty() const {
        return outcomes.empty() && dropped.empty() && paths.empty() && failures.empty();
    }
    // Adds the writes of more, after these.
    void Append(TickWrites&& more);
};

// Writes them all in one transaction on db, to the file table (quotedTable) and the reasons
// table of the project title; throws DbError, and then none is written. Inside a transaction of
// the caller's, they are part of that one, which the caller undoes when this throws.
void CommitTickWrites(Database& db, std::string_view title, const std::string& quotedTable,
                      const TickWrites& writes);

struct PlannedStart {
    int slot = 0;
    int position = 0;  // the scan position on the row when it was placed
    FileRow row;
    LocalChoice local;
    std::string type;
    bool pathIsStored = false;  // the row's LocalPath holds local already: nothing to commit
};

struct TickPlan {
    int firstPosition = 0;  // the scan position at the tick's start
    TickWrites writes;
    // The outcomes (and their reasons) of the slots that the starts take again.
    TickWrites taken;
    std::vector<PlannedStart> starts;  // in the table's order
    // The paths claimed ahead of the slots, for rows that no start of this tick waits for.
    std::vector<RowPath> ahead;
    // The starts tried so far, from the first; false once one could not start (or the run
    // stops), when none after it is tried.
    std::size_t tried = 0;
    bool startsGoOn = true;
};
