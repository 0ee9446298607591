// The rows one walked page adds to the project's tables, held in document order until they
// are written together, in one transaction with the walked link's "O" and the page's reasons
// (CommitPageRows). What the run counts (IDs, row count, the queue) moves only once they are
// committed.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

class Database;

struct PendingRow {
    enum class Table { Link, File };
    Table table = Table::Link;
    std::string url;
    int head = 0;   // a link row's head: the row index of the page that links to it
    int depth = 0;  // a link row's depth
};

// A wanted file the page shows that is not recorded, and why.
struct SkippedFile {
    std::string url;
    std::string_view reason;  // one of the texts of CandidateChecks.h
};

class PageRows {
  public:
    void AddLink(const std::string& url, int depth, int head);
    void AddFile(const std::string& url);
    void AddSkipped(const std::string& url, std::string_view reason);
    bool HasLink(const std::string& url) const { return m_links.contains(url); }
    bool HasFile(const std::string& url) const { return m_files.contains(url); }

    const std::vector<PendingRow>& rows() const { return m_rows; }
    const std::vector<SkippedFile>& skipped() const { return m_skipped; }
    // No row to number: what is left to write needs no turn of the frontier.
    bool empty() const { return m_rows.empty(); }

  private:
    std::vector<PendingRow> m_rows;
    std::vector<SkippedFile> m_skipped;
    std::unordered_set<std::string> m_links;
    std::unordered_set<std::string> m_files;
};

// Where the numbers of a page's new rows go on from: the run's last link ID, its link row
// count and its last file ID.
struct RowNumbers {
    int lastLinkID = 0;
    int linkCount = 0;
    int lastFileID = 0;
};

// The numbers the next rows go on from, read in the transaction that inserts them, so that
// they follow the rows committed before whoever wrote them: the link rows are numbered 1..n
// and the file rows 0..n-1, so the largest IDs give the counts too.
RowNumbers TableNumbers(Database& db, std::string_view title);

struct CommittedPage {
    std::vector<bool> written;  // per pending row: inserted (false: its URL was there already)
    bool walkedMarked = false;  // the walked link's row became "O"
};

// What the reasons table learns from a page; nothing is written there when the project has
// no such table (keep false).
struct PageReasons {
    bool keep = false;
    std::string_view pageFailure;  // the walked page's error answer ("404"), or ""
};

// In one transaction: inserts the rows in order, numbered on from `from` (a row whose URL its
// table holds already is refused by the unique index, left out, and takes no number), sets the
// link row with index walkedRow to "O" when one is given (with its error answer as the link's
// reason), writes the skipped files' reasons, and commits. Any other failure throws DbError
// with the transaction rolled back: nothing of the page is written. Inside a transaction of the
// caller's, the writes are part of that one, which the caller undoes when this throws.
CommittedPage CommitPageRows(Database& db, std::string_view title, const PageRows& page,
                             RowNumbers from, std::optional<int> walkedRow,
                             const PageReasons& reasons = {});
