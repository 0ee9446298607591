// The scheduler's view of a project's file table: the rows from the scan position on, in
// ID order, and the writes of statuses and local paths. A row's index in ID order is its ID.
#pragma once

#include <deque>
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

// The rows of a file table from some index on, read in batches and kept until passed. During
// a run only its scheduler changes a row's status and local path, and it tells the window
// what it wrote, so a row read once need not be read again; the crawlers only append rows,
// which the window reads when it gets to them. Each batch is read to its end before the read
// ends, so no read of the table stays open while the scheduler writes.
class FileRowWindow {
  public:
    explicit FileRowWindow(std::string quotedTable) : m_table(std::move(quotedTable)) {}

    // The first row whose index is at least index; null when the table holds none (yet).
    // Reads the table only when the window does not reach that far. The row stays valid
    // until ForgetBefore passes it.
    const FileRow* Find(Database& db, int index);
    // Lets go of the rows below index.
    void ForgetBefore(int index);
    // What the scheduler wrote to a row that the window holds.
    void SetStatus(int index, std::string_view status);
    void SetLocalPath(int index, std::string_view localPath);

  private:
    FileRow* Held(int index);

    const std::string m_table;
    // Exactly the table's rows whose index lies in [m_heldFrom, m_readFrom), in index order.
    std::deque<FileRow> m_rows;
    int m_heldFrom = 0;
    int m_readFrom = 0;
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
