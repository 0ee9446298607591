// The scheduler's view of a project's file table: the rows from the scan position on, in
// ID order, and the status write-back. A row's index in ID order is its ID.
#pragma once

#include <string>
#include <string_view>

#include "platform/Database.h"

struct FileRow {
    std::string url;     // FileURL
    std::string status;  // "D", "O" or "F"
    int index = 0;       // the row index (its ID)
};

class FileRowCursor {
  public:
    // The rows of quotedTable whose index is at least firstIndex, in order.
    FileRowCursor(Database& db, const std::string& quotedTable, int firstIndex);
    bool AtEnd() const { return m_bAtEnd; }
    const FileRow& Current() const { return m_row; }
    void Next();

  private:
    Statement m_statement;
    FileRow m_row;
    bool m_bAtEnd = false;
};

inline constexpr std::string_view kFilePending = "D";
inline constexpr std::string_view kFileOver = "O";
inline constexpr std::string_view kFileFailed = "F";

// Sets the Status of the row with that index.
void SetFileStatus(Database& db, const std::string& quotedTable, int rowIndex,
                   std::string_view status);
