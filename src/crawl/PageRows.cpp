/*
 * Gathers one page's new rows in memory and later writes them to the project's link and file
 * tables in one transaction. The Add methods append to ordered lists and keep URL sets beside them
 * for quick look-ups. TableNumbers reads where the numbering goes on from, and CommitPageRows
 * walks the list in order from there. A number is used up only once its insert has succeeded, so a
 * refused row leaves no gap.
 */
#include "crawl/PageRows.h"

#include <sqlite3.h>

#include "crawl/ProjectRows.h"
#include "platform/Database.h"
#include "store/DataUnit.h"
#include "store/ProjectTables.h"
#include "store/ReasonTable.h"

void PageRows::AddLink(const std::string& url, int depth, int head) {
    // PendingRow takes head before depth, the reverse of the parameters here; both are ints, so a
    // swap would compile unnoticed.
    m_rows.push_back(PendingRow{PendingRow::Table::Link, url, head, depth});
    m_links.insert(url);
}

void PageRows::AddFile(const std::string& url) {
    m_rows.push_back(PendingRow{PendingRow::Table::File, url, 0, 0});
    m_files.insert(url);
}

void PageRows::AddSkipped(const std::string& url, std::string_view reason) {
    // Only a view of reason is kept, so its text must outlive this object; the URL is copied.
    m_skipped.push_back(SkippedFile{url, reason});
}

RowNumbers TableNumbers(Database& db, std::string_view title) {
    // max() of an indexed column is read from the end of its index, not by a scan.
    auto largestID = [&db](const std::string& table, int none) {
        Statement query = db.Cached("SELECT max(ID) FROM " + table);
        // On an empty table max() still yields one row, holding NULL, hence the null test before
        // the value is read.
        return query.Step() && !query.ColumnIsNull(0) ? static_cast<int>(query.ColumnInt(0)) : none;
    };
    const int lastLinkID = largestID(LinkTableName(title), 0);
    // Empty tables give {0, 0, -1}: the first link then gets ID 1 and the first file ID 0.
    return RowNumbers{lastLinkID, lastLinkID, largestID(FileTableName(title), -1)};
}

namespace {

// Runs one insert of the page; false when the unique index refused the row (its URL is there
// already), which is no failure of the page.
template <class Insert>
bool InsertUnlessKnown(Insert&& insert) {
    try {
        insert();
        return true;
    } catch (const DbError& error) {
        // Only a refused URL is swallowed. SQLite reports a clash of primary keys under another
        // code, so a wrongly numbered row still fails the page.
        if (error.code() != SQLITE_CONSTRAINT_UNIQUE)
            throw;
        LogDataUnitFailure(error);
        return false;
    }
}

}  // namespace

CommittedPage CommitPageRows(Database& db, std::string_view title, const PageRows& page,
                             RowNumbers from, std::optional<int> walkedRow,
                             const PageReasons& reasons) {
    CommittedPage committed;
    committed.written.reserve(page.rows().size());
    Transaction transaction(db, Transaction::Inside::Outer);
    if (!page.empty()) {
        // Each statement prepared once per connection, taken once per page.
        Statement insertLink = db.Cached(LinkInsertSql(title));
        Statement insertFile = db.Cached(FileInsertSql(title));
        RowNumbers next = from;
        for (const PendingRow& row : page.rows()) {
            bool written = false;
            if (row.table == PendingRow::Table::Link) {
                // Counting on from {7, 7, 4}, a link tries ID 8 and tail 8; if it is refused, the
                // next link tries 8 again.
                const NewLinkRow link{row.url, row.head, next.linkCount + 1, row.depth,
                                      next.lastLinkID + 1};
                written = InsertUnlessKnown([&] { RunLinkInsert(insertLink, link); });
                if (written) {
                    ++next.lastLinkID;
                    ++next.linkCount;
                }
            } else {
                const int id = next.lastFileID + 1;
                written = InsertUnlessKnown([&] { RunFileInsert(insertFile, row.url, id); });
                if (written)
                    ++next.lastFileID;
            }
            // One entry for each pending row, refused ones too, so an index here matches the same
            // index in page.rows().
            committed.written.push_back(written);
        }
    }
    // Outside the block above, so a page without new rows still gets its link marked.
    if (walkedRow)
        SetLinkStatus(db, title, *walkedRow, "O");
    if (reasons.keep) {
        if (walkedRow && !reasons.pageFailure.empty())
            RecordLinkFailure(db, title, *walkedRow, reasons.pageFailure);
        for (const SkippedFile& file : page.skipped())
            RecordSkippedFile(db, title, file.url, file.reason);
    }
    transaction.Commit();
    // Set after the commit, so a commit that throws never reports the link as marked.
    committed.walkedMarked = walkedRow.has_value();
    return committed;
}
