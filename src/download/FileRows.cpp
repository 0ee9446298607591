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
    : m_statement(db.Cached(SelectFrom(quotedTable))), m_nextIndex(firstIndex) {
    Next();
}

// Each row is read on its own: the read ends before the scheduler writes (a status, a local
// path), so a write never has to turn this connection's read into a write, which fails at
// once when another connection has written in the meantime, instead of waiting its turn.
void FileRowCursor::Next() {
    if (m_atEnd)
        return;
    m_statement.Reset();
    m_statement.Bind(1, m_nextIndex);
    const bool found = m_statement.Step();
    if (!found) {
        m_atEnd = true;
        m_statement.Reset();
        return;
    }
    m_row.url = m_statement.ColumnText(kUrlColumn);
    m_row.status = m_statement.ColumnText(kStatusColumn);
    m_row.index = static_cast<int>(m_statement.ColumnInt(kIdColumn));
    m_row.localPath = m_statement.ColumnCount() > kLocalPathColumn
                          ? m_statement.ColumnText(kLocalPathColumn)
                          : std::string();
    m_nextIndex = m_row.index + 1;
    m_statement.Reset();
}

void SetFileStatus(Database& db, const std::string& quotedTable, int rowIndex,
                   std::string_view status) {
    Statement update = db.Cached("UPDATE " + quotedTable + " SET Status = ? WHERE ID = ?");
    update.Bind(1, status).Bind(2, rowIndex);
    update.Run();
}

void SetFileLocalPath(Database& db, const std::string& quotedTable, int rowIndex,
                      std::string_view localPath) {
    Statement update = db.Cached("UPDATE " + quotedTable + " SET LocalPath = ? WHERE ID = ?");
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
