// The scheduler's view of a project's file table: the rows from the scan position on, in
// ID order, and the status write-back. A row's index in ID order is its ID.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Database.h"

struct FileRow {
    std::string url;        // FileURL
    std::string status;     // "D", "O" or "F"
    int index = 0;          // the row index (its ID)
    std::string localPath;  // LocalPath: the local file the row claimed; "" for none yet
};

class FileRowCursor {
  public:
    // The rows of quotedTable whose index is at least firstIndex, in order; between two rows
    // no read of the table is open.
    FileRowCursor(Database& db, const std::string& quotedTable, int firstIndex);
    bool AtEnd() const { return m_atEnd; }
    const FileRow& Current() const { return m_row; }
    void Next();

  private:
    Statement m_statement;
    int m_nextIndex = 0;
    FileRow m_row;
    bool m_atEnd = false;
};

inline constexpr std::string_view kFilePending = "D";
inline constexpr std::string_view kFileOver = "O";
inline constexpr std::string_view kFileFailed = "F";

// Sets the Status of the row with that index.
void SetFileStatus(Database& db, const std::string& quotedTable, int rowIndex,
                   std::string_view status);

// Sets the LocalPath of the row with that index.
void SetFileLocalPath(Database& db, const std::string& quotedTable, int rowIndex,
                      std::string_view localPath);

struct FileClaim {
    int index = 0;
    std::string localPath;
};

// Every row that has claimed a local path, in ID order.
std::vector<FileClaim> ReadFileClaims(Database& db, const std::string& quotedTable);
