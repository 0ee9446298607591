/*
 * Checks and corrects link row 1 through SQL assembled from the project's table names; the URL
 * itself is bound.
 */
#include "store/StartLink.h"

#include <string>

#include "platform/Database.h"
#include "store/ProjectTables.h"

bool StartLinkPending(Database& db, std::string_view title) {
    const std::string links = LinkTableName(title);
    // Exactly one row is required, so an empty table also gives false.
    return CountRows(db, "SELECT 1 FROM " + links) == 1 &&
           CountRows(db, "SELECT 1 FROM " + links + " WHERE ID = 1 AND Status = 'D'") == 1 &&
           CountRows(db, "SELECT 1 FROM " + FileTableName(title)) == 1;
}

void SetStartLinkUrl(Database& db, std::string_view title, std::string_view url) {
    Statement update(
        db, "UPDATE " + LinkTableName(title) + " SET LinkURL = ? WHERE ID = 1 AND Status = 'D'");
    update.Bind(1, url);
    update.Run();
}
