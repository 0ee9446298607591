#include "download/FileRows.h"

#include <algorithm>

namespace {

// Columns of "Select *" on a file table; LocalPath is missing from a table the scheduler
// has not yet brought up to date.
constexpr int kUrlColumn = 0;
constexpr int kStatusColumn = 1;
constexpr int kIdColumn = 2;
constexpr int kLocalPathColumn = 3;

// Rows a batch reads at most: more than one tick places, so a tick reads the table about
// once, and few enough that a table of many rows already done is not read all at once.
constexpr int kBatchRows = 256;

std::string SelectFrom(const std::string& quotedTable) {
    return "Select * FROM   " + quotedTable + " WHERE ID >= ? ORDER BY ID LIMIT ?";
}

}  // namespace

const FileRow* FileRowWindow::Find(Database& db, int index) {
    if (index < m_heldFrom || index > m_readFrom) {
        m_rows.clear();
        m_heldFrom = m_readFrom = index;
    }
    const auto held = std::ranges::lower_bound(m_rows, index, {}, &FileRow::index);
    if (held != m_rows.end())
        return &*held;
    // Every row from index up to m_readFrom is held: none of them is at least index.
    Statement select = db.Cached(SelectFrom(m_table));
    select.Bind(1, m_readFrom).Bind(2, kBatchRows);
    const std::size_t before = m_rows.size();
    while (select.Step()) {
        FileRow row;
        row.url = select.ColumnText(kUrlColumn);
        row.status = select.ColumnText(kStatusColumn);
        row.index = static_cast<int>(select.ColumnInt(kIdColumn));
        row.localPath = select.ColumnCount() > kLocalPathColumn
                            ? select.ColumnText(kLocalPathColumn)
                            : std::string();
        m_readFrom = row.index + 1;
        m_rows.push_back(std::move(row));
    }
    select.Reset();
    return m_rows.size() > before ? &m_rows[before] : nullptr;
}

void FileRowWindow::ForgetBefore(int index) {
    while (!m_rows.empty() && m_rows.front().index < index)
        m_rows.pop_front();
    m_heldFrom = std::min(std::max(m_heldFrom, index), m_readFrom);
}

FileRow* FileRowWindow::Held(int index) {
    const auto held = std::ranges::lower_bound(m_rows, index, {}, &FileRow::index);
    return held != m_rows.end() && held->index == index ? &*held : nullptr;
}

void FileRowWindow::SetStatus(int index, std::string_view status) {
    if (FileRow* row = Held(index))
        row->status = status;
}

void FileRowWindow::SetLocalPath(int index, std::string_view localPath) {
    if (FileRow* row = Held(index))
        row->localPath = localPath;
}

void SetFileStatus(Database& db, const std::string& quotedTable, int rowIndex,
                   std::string_view status) {
    Statement update = db.Cached("UPDATE " + quotedTable + " SET Status = ? WHERE ID = ?");
    update.Bind(1, status).Bind(2, rowIndex);
    update.Run();
}

void SetFileLocalPath(Database& db, const std::string& quotedTable, int rowIndex,
                      std::string_view localPath) {
    // OR FAIL: the column is NOT NULL, and under the default ABORT SQLite keeps a statement
    // journal for every such update inside a transaction (a copy of each page it changes, which
    // SQLCipher encrypts), only to undo a partial change. One row changes or none, so FAIL
    // ends the same way, the transaction kept, without that copy.
    Statement update =
        db.Cached("UPDATE OR FAIL " + quotedTable + " SET LocalPath = ? WHERE ID = ?");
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
