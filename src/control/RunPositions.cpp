/*
 * Works out from the project's link and file tables where a run picks up: it resets failed rows,
 * counts what is queued and downloaded, and places the link and file positions in RunContext.
 * PrepareReasonTable has to come before PrepareRunCounts, which reads keepsReasons, and
 * PrepareRunCounts before the position functions, because retried rows become pending and can move
 * the first pending ID. A project just created takes fixed positions without reading a table.
 */
#include "control/RunPositions.h"

#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "platform/Database.h"
#include "platform/LogCategories.h"
#include "run/RunContext.h"
#include "store/DataUnit.h"
#include "store/ProjectTables.h"
#include "store/ReasonTable.h"

namespace {

void RetryFailedRows(Database& db, const std::string& table) {
    db.Exec("UPDATE " + table + " SET Status = 'D' WHERE Status LIKE 'F'");
}

int RowCount(Database& db, const std::string& table) {
    return static_cast<int>(CountRows(db, SelectAllOrdered(table)));
}

// The ID of the first pending row in ID order.
std::optional<int> FirstPendingID(Database& db, const std::string& table) {
    Statement select(db, "SELECT ID FROM " + table + " WHERE Status LIKE 'D' ORDER BY ID LIMIT 1");
    if (!select.Step())
        return std::nullopt;
    return static_cast<int>(select.ColumnInt(0));
}

// As DataUnit; a failure leaves the database's reason in `failure`.
template <class Step>
bool ReadUnit(std::string& failure, Step&& step) noexcept {
    try {
        std::forward<Step>(step)();
        return true;
    } catch (const DbError& error) {
        qCInfo(lcStore).noquote() << "the run positions cannot be read:" << error.what();
        failure = error.reason();
    } catch (const std::exception& error) {
        qCInfo(lcStore).noquote() << "the run positions cannot be read:" << error.what();
        failure = error.what();
    }
    return false;
}

}  // namespace

bool PrepareRunCounts(RunContext& run, int& pendingLinks, std::string& failure) {
    const ProjectRecord& project = run.project;
    RunStatus& status = run.status;
    pendingLinks = 0;
    return ReadUnit(failure, [&] {
        Database& db = run.ThisThreadsConnection();
        const std::string links = LinkTableName(project.title);
        const std::string files = FileTableName(project.title);
        if (project.retryFailed != 0) {
            // Done while the rows still have status F, since the two updates below erase that
            // mark.
            if (run.keepsReasons)
                ForgetRetriedFailures(db, project.title);
            RetryFailedRows(db, links);
            RetryFailedRows(db, files);
        }
        // Counted after the retry, so rows just turned back to D are included.
        const int queuedLinks = static_cast<int>(CountRows(db, SelectByStatus(links, 'D')));
        status.queued = queuedLinks;
        pendingLinks = queuedLinks;
        status.queued += static_cast<int>(CountRows(db, SelectByStatus(files, 'D')));
        // One O row is left out of the counter: 5 such rows give 4 downloaded.
        status.downloaded = static_cast<int>(CountRows(db, SelectByStatus(files, 'O'))) - 1;
    });
}

void PrepareReasonTable(RunContext& run) {
    run.keepsReasons =
        DataUnit([&] { CreateReasonTable(run.ThisThreadsConnection(), run.project.title); });
}

bool SetLinkPositions(RunContext& run, std::string& failure) {
    return ReadUnit(failure, [&] {
        Database& db = run.ThisThreadsConnection();
        const std::string links = LinkTableName(run.project.title);
        const int count = RowCount(db, links);
        const std::optional<int> first = FirstPendingID(db, links);
        // Stands one before the next link to take: first pending ID 8 gives 7, and 12 rows with
        // none pending give 12.
        run.links.position = first ? *first - 1 : count;
        run.links.count = count;
        run.links.lastLinkID = count;
    });
}

bool SetFilePositions(RunContext& run, std::string& failure) {
    return ReadUnit(failure, [&] {
        Database& db = run.ThisThreadsConnection();
        const std::string files = FileTableName(run.project.title);
        const int count = RowCount(db, files);
        const std::optional<int> first = FirstPendingID(db, files);
        // Unlike the link position this is the pending ID itself: with 12 rows and first pending
        // ID 8 it becomes 8, and lastFileID 11.
        run.files.scanPosition = first ? *first : count;
        run.files.lastFileID = count - 1;
    });
}

// The same values the two position functions give for one pending link and a single file row that
// is not pending.
void SetNewProjectPositions(RunContext& run) {
    run.links.position = 0;
    run.links.count = 1;
    run.status.queued = 1;
    run.files.lastFileID = 0;
    run.links.lastLinkID = 1;
    run.status.downloaded = 0;
    run.files.scanPosition = 1;
}
