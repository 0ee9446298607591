#include "download/FileRows.h"

namespace {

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
    if (m_bAtEnd)
        return;
    if (!m_statement.Step()) {
        m_bAtEnd = true;
        return;
    }
    m_row.url = m_statement.ColumnText(0);
    m_row.status = m_statement.ColumnText(1);
    m_row.index = static_cast<int>(m_statement.ColumnInt(2));
}

void SetFileStatus(Database& db, const std::string& quotedTable, int rowIndex,
                   std::string_view status) {
    Statement update(db, "UPDATE " + quotedTable + " SET Status = ? WHERE ID = ?");
    update.Bind(1, status).Bind(2, rowIndex);
    update.Run();
}
