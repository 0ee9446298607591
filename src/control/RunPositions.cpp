#include "control/RunPositions.h"

#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "platform/Database.h"
#include "platform/LogCategories.h"
#include "store/Connection.h"
#include "store/ProjectTables.h"
#include "store/RunState.h"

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

bool PrepareRunCounts(const ProjectRecord& project, int& pendingLinks, std::string& failure) {
    pendingLinks = 0;
    return ReadUnit(failure, [&] {
        Database& db = Connection();
        const std::string links = LinkTableName(project.title);
        const std::string files = FileTableName(project.title);
        if (project.retryFailed != 0) {
            RetryFailedRows(db, links);
            RetryFailedRows(db, files);
        }
        const int queuedLinks = static_cast<int>(CountRows(db, SelectByStatus(links, 'D')));
        g_queued = queuedLinks;
        pendingLinks = queuedLinks;
        g_queued += static_cast<int>(CountRows(db, SelectByStatus(files, 'D')));
        g_downloaded = static_cast<int>(CountRows(db, SelectByStatus(files, 'O'))) - 1;
    });
}

bool SetLinkPositions(const ProjectRecord& project, std::string& failure) {
    return ReadUnit(failure, [&] {
        Database& db = Connection();
        const std::string links = LinkTableName(project.title);
        const int count = RowCount(db, links);
        const std::optional<int> first = FirstPendingID(db, links);
        g_linkPos = first ? *first - 1 : count;
        g_linkCount = count;
        g_lastLinkID = count;
    });
}

bool SetFilePositions(const ProjectRecord& project, std::string& failure) {
    return ReadUnit(failure, [&] {
        Database& db = Connection();
        const std::string files = FileTableName(project.title);
        const int count = RowCount(db, files);
        const std::optional<int> first = FirstPendingID(db, files);
        g_fileScanPos = first ? *first : count;
        g_lastFileID = count - 1;
    });
}

void SetNewProjectPositions() {
    g_linkPos = 0;
    g_linkCount = 1;
    g_queued = 1;
    g_lastFileID = 0;
    g_lastLinkID = 1;
    g_downloaded = 0;
    g_fileScanPos = 1;
}
