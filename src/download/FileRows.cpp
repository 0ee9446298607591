#include "download/FileRows.h"

namespace {

// Columns of "Select *" on a file table; LocalPath is missing from a table the scheduler
// has not yet brought up to date.
constexpr int kUrlColumn = 0;
constexpr int kStatusColumn = 1;
constexpr int kIdColumn = 2;
constexpr int kLocalPathColumn = 3;

std::string SelectFrom(const std::string& quotedTable) {
    return "Select * FROM   " + quotedTable + " WHERE ID >= ? ORDER BY ID";
}

}  // namespace

FileRowCursor::FileRowCursor(Database& db, const std::string& quotedTable, int firstIndex)
    : m_statement(db, SelectFrom(quotedTable)) {
    m_statement.Bind(1, firstIndex);
    Next();
}

void FileRowCursor::Next() {
    if (m_atEnd)
        return;
    if (!m_statement.Step()) {
        m_atEnd = true;
        return;
    }
    m_row.url = m_statement.ColumnText(kUrlColumn);
    m_row.status = m_statement.ColumnText(kStatusColumn);
    m_row.index = static_cast<int>(m_statement.ColumnInt(kIdColumn));
    m_row.localPath = m_statement.ColumnCount() > kLocalPathColumn
                          ? m_statement.ColumnText(kLocalPathColumn)
                          : std::string();
}

void SetFileStatus(Database& db, const std::string& quotedTable, int rowIndex,
                   std::string_view status) {
    Statement update(db, "UPDATE " + quotedTable + " SET Status = ? WHERE ID = ?");
    update.Bind(1, status).Bind(2, rowIndex);
    update.Run();
}

void SetFileLocalPath(Database& db, const std::string& quotedTable, int rowIndex,
                      std::string_view localPath) {
    Statement update(db, "UPDATE " + quotedTable + " SET LocalPath = ? WHERE ID = ?");
    update.Bind(1, localPath).Bind(2, rowIndex);
    update.Run();
}

std::vector<FileClaim> ReadFileClaims(Database& db, const std::string& quotedTable) {
    Statement select(
        db, "SELECT ID, LocalPath FROM " + quotedTable + " WHERE LocalPath <> '' ORDER BY ID");
    std::vector<FileClaim> claims;
    while (select.Step())
        claims.push_back(FileClaim{static_cast<int>(select.ColumnInt(0)), select.ColumnText(1)});
    return claims;
}
