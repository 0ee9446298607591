/*
 * Builds the quoted table names and the SELECT texts for one project's tables, and checks or
 * extends its file table. SQLite cannot bind a table name as a parameter, so names are pasted into
 * the SQL and titles go through QuoteIdentifier first.
 */
#include "store/ProjectTables.h"

#include "platform/Database.h"
#include "store/Schema.h"

std::string LinkTableName(std::string_view title) {
    return QuoteIdentifier(std::string(title) + "L");
}

std::string FileTableName(std::string_view title) {
    return QuoteIdentifier(std::string(title) + "F");
}

std::string SelectAllOrdered(std::string_view quotedTable) {
    return "Select * FROM   " + std::string(quotedTable) + " ORDER BY ID";
}

// status is pasted between quotes unescaped, so pass a plain letter, not a quote or a LIKE
// wildcard.
std::string SelectByStatus(std::string_view quotedTable, char status) {
    return "SELECT * FROM " + std::string(quotedTable) + " WHERE Status LIKE '" +
           std::string(1, status) + "'";
}

bool HasLocalPathColumn(Database& db, std::string_view title) {
    // PRAGMA table_info rows: cid, name, type, notnull, dflt_value, pk.
    Statement columns(db, "PRAGMA table_info(" + FileTableName(title) + ")");
    while (columns.Step()) {
        if (columns.ColumnText(1) == "LocalPath")
            return true;
    }
    return false;
}

void EnsureLocalPathColumn(Database& db, std::string_view title) {
    // SQLite rejects a second column of the same name, hence the check before ALTER TABLE.
    if (!HasLocalPathColumn(db, title))
        db.Exec("ALTER TABLE " + FileTableName(title) + " ADD COLUMN " + kLocalPathColumn);
}
