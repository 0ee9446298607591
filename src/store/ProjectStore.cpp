/*
 * Reads and writes the rows of quorvane and creates or drops the tables that belong to a title.
 * Statements that pick a row by title append kByTitle, while the template rows are reached by ID.
 * Column lists and full-row binds both walk MasterColumns(), so names and parameters stay in step
 * as long as no code orders them by hand. A new project needs both AppendMasterRow and
 * CreateProjectTables, and neither calls the other. Functions that create, append or drop first
 * refuse the master table's own name, before any SQL runs.
 */
#include "store/ProjectStore.h"

#include <algorithm>
#include <cctype>

#include "platform/Database.h"
#include "store/DataUnit.h"
#include "store/MasterColumns.h"
#include "store/ProjectTables.h"
#include "store/ReasonTable.h"
#include "store/Schema.h"
#include "store/Store.h"

namespace {

// Titles name SQLite tables, whose names compare with ASCII case folded. The template rows
// (IDs 0 to 2) carry the master table's name as their title and are never matched.
constexpr const char* kByTitle = " WHERE title = ? COLLATE NOCASE AND ID >= 3";
// kByTitle spells the 3 inside its SQL text, where the constant cannot reach; this stops the build
// if the two drift apart.
static_assert(kTemplateRowCount == 3);

// Must stay in lower case: IsMasterTableTitle folds only the title's characters before comparing
// them with these.
constexpr std::string_view kMasterTable = "quorvane";

// Fills the first "%s" only. The text must contain one: otherwise find returns npos and replace
// throws std::out_of_range.
std::string Format(const char* text, const std::string& table) {
    std::string out(text);
    out.replace(out.find("%s"), 2, table);
    return out;
}

void RefuseMasterTableTitle(std::string_view title);

}  // namespace

// The four-iterator form of std::equal also compares lengths, so "QUORVANE" matches while
// "quorvanes" and "" do not.
bool IsMasterTableTitle(std::string_view title) {
    return std::equal(
        title.begin(), title.end(), kMasterTable.begin(), kMasterTable.end(),
        [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// found becomes 1 only after ReadMasterRow has filled record, so a missing row and a row with a
// NULL column both give 0. Should several rows hold the title, the lowest ID wins.
int LoadProjectByTitle(Store& store, ProjectRecord& record, std::string_view title) {
    int found = 0;
    if (IsMasterTableTitle(title))
        return found;
    DataUnit([&] {
        Statement select(
            store.ThisThreadsConnection(),
            "SELECT " + MasterColumnList() + " FROM quorvane" + kByTitle + " ORDER BY ID LIMIT 1");
        select.Bind(1, title);
        if (select.Step() && ReadMasterRow(select, record))
            found = 1;
    });
    return found;
}

void CountQueues(Database& db, std::string_view title, std::atomic<int>& queued,
                 std::atomic<int>& downloaded) {
    // Pending means status 'D' in either table: 3 such links and 2 such files make queued 5.
    queued = static_cast<int>(CountRows(db, SelectByStatus(LinkTableName(title), 'D')));
    queued += static_cast<int>(CountRows(db, SelectByStatus(FileTableName(title), 'D')));
    // The 1 taken off is the placeholder row 'first', which CreateProjectTables stores with status
    // 'O'. A new project therefore shows 0, and four 'O' rows show 3.
    downloaded = static_cast<int>(CountRows(db, SelectByStatus(FileTableName(title), 'O'))) - 1;
}

// Selects by ID without kByTitle, so template rows can be read here too. A NULL column throws just
// as a missing row does, and no half-filled record gets out.
ProjectRecord ReadMasterRowByID(Database& db, int id) {
    Statement select(db, "SELECT " + MasterColumnList() + " FROM quorvane WHERE ID = ?");
    select.Bind(1, id);
    ProjectRecord record;
    if (!select.Step() || !ReadMasterRow(select, record)) {
        throw DbError(0, "master row " + std::to_string(id) + " cannot be read");
    }
    return record;
}

int MasterRowCount(Database& db) {
    Statement count = db.Cached("SELECT count(*) FROM quorvane");
    // An aggregate without GROUP BY yields exactly one row, even on an empty table, so there is no
    // "no row" case to test.
    count.Step();
    return static_cast<int>(count.ColumnInt(0));
}

std::vector<std::string> ProjectTitles(Database& db) {
    std::vector<std::string> titles;
    Statement select(db, "Select * FROM   quorvane ORDER BY ID");
    for (int row = 0; select.Step(); ++row) {
        // Template rows are skipped by position, not by ID value, which relies on the ID order of
        // the query and on all three being present. IDs 0, 1, 2, 3, 7 give the titles of 3 and 7.
        if (row < kTemplateRowCount)
            continue;
        // Column 0 of "Select *" is title because the table declares it first; moving it in the
        // schema would break this read.
        std::string title = select.ColumnText(0);
        // A project row that holds the master table's name is left out, in agreement with
        // LoadProjectByTitle, which would not load it.
        if (!IsMasterTableTitle(title))
            titles.push_back(std::move(title));
    }
    return titles;
}

bool TitleExists(Database& db, std::string_view title) {
    Statement select(db, std::string("SELECT ID FROM quorvane") + kByTitle);
    select.Bind(1, title);
    return select.Step();
}

// Works on a copy of record because DefaultPath is replaced by the last row's. If the highest ID
// is 7 the new row gets 8; once row 8 is deleted, the next append hands out 8 again.
int AppendMasterRow(Database& db, const ProjectRecord& record) {
    RefuseMasterTableTitle(record.title);
    ProjectRecord values = record;
    int id = 0;
    {
        // The read ends before the insert: a write never upgrades an open read.
        Statement last(db, "SELECT ID, DefaultPath FROM quorvane ORDER BY ID DESC LIMIT 1");
        // The template rows normally guarantee a row here, so an empty table means that the schema
        // was not set up.
        if (!last.Step())
            throw DbError(0, "the master table is empty");
        id = static_cast<int>(last.ColumnInt(0)) + 1;
        values.DefaultPath = last.ColumnText(1);
    }

    std::string placeholders;
    // Runs one step past the column count on purpose: 46 columns plus ID need 47 placeholders.
    for (size_t i = 0; i <= MasterColumns().size(); ++i)
        placeholders += i == 0 ? "?" : ", ?";
    Statement insert(
        db, "INSERT INTO quorvane(" + MasterColumnList() + ", ID) VALUES(" + placeholders + ")");
    BindMasterValues(insert, values, 1);
    // ID stands last in the column list above, so it takes the parameter after the 46 values.
    insert.Bind(static_cast<int>(MasterColumns().size()) + 1, id);
    insert.Run();
    return id;
}

// DefaultPath is left out of the loop and appended as the last assignment, filled with the value
// the row already has. The parameters are thus 1 to 45 for the other columns, 46 for DefaultPath
// and 47 for the title in the subquery.
void UpdateMasterRow(Database& db, const ProjectRecord& record) {
    std::string assignments;
    for (const MasterColumn& column : MasterColumns()) {
        if (column.name == "DefaultPath")
            continue;
        if (!assignments.empty())
            assignments += ", ";
        assignments += std::string(column.name) + " = ?";
    }
    // The row keeps its DefaultPath: bind it from itself. The read ends before the update.
    ProjectRecord values = record;
    {
        Statement select(db, std::string("SELECT DefaultPath FROM quorvane") + kByTitle);
        select.Bind(1, record.title);
        // Without this check an unknown title would go unnoticed, because an UPDATE that matches
        // no row is not an SQL error.
        if (!select.Step())
            throw DbError(0, "no such project");
        values.DefaultPath = select.ColumnText(0);
    }

    // The subquery limits the change to one row, the lowest ID, even if several rows hold the
    // title.
    Statement update(db, "UPDATE quorvane SET " + assignments +
                             ", DefaultPath = ? WHERE ID = "
                             "(SELECT ID FROM quorvane" +
                             std::string(kByTitle) + " ORDER BY ID LIMIT 1)");
    int index = 1;
    for (const MasterColumn& column : MasterColumns()) {
        // This must skip the same column as the loop that built assignments; otherwise the values
        // after it land in the wrong columns.
        if (column.name != "DefaultPath")
            BindMasterValue(update, index++, column, values);
    }
    update.Bind(index++, values.DefaultPath);
    update.Bind(index, record.title);
    update.Run();
}

// The bind numbers follow the order of the SET list by hand, so a column added there shifts those
// after it, including the ID at 13. The row is picked by ID since kByTitle can never match a
// template row.
void StoreAsDefaults(Database& db, const ProjectRecord& record) {
    Statement update(
        db,
        "UPDATE quorvane SET depth = ?, simuldownload = ?, scanlinks = ?, "
        "ifsourcepath = ?, ifoverwrite = ?, ifretryfailed = ?, ResponsivePictures = ?, "
        "ObeyRobots = ?, HostConnections = ?, HostDelay = ?, Cookies = ?, "
        "CookiesFile = ? WHERE ID = ?");
    update.Bind(1, record.depth).Bind(2, record.maxDownloads).Bind(3, record.linkScope);
    update.Bind(4, record.mirrorDirectories)
        .Bind(5, record.existingFiles)
        .Bind(6, record.retryFailed);
    update.Bind(7, record.responsivePictures).Bind(8, record.obeyRobots);
    update.Bind(9, record.hostConnections).Bind(10, record.hostDelayMs);
    update.Bind(11, record.cookies).Bind(12, record.cookiesFile);
    update.Bind(13, kDefaultsRowID);
    update.Run();
}

// Has no LIMIT, unlike the update: all project rows whose title matches go, and a title without a
// row deletes nothing.
void DeleteMasterRows(Database& db, std::string_view title) {
    Statement remove(db, std::string("DELETE FROM quorvane") + kByTitle);
    remove.Bind(1, title);
    remove.Run();
}

void CreateProjectTables(Database& db, std::string_view title, std::string_view startUrl) {
    RefuseMasterTableTitle(title);
    db.Exec(Format(kCreateLinkTable, LinkTableName(title)));
    // The start link is pending ('D') at depth 0, so a new project counts one queued link.
    Statement link(db, "INSERT INTO " + LinkTableName(title) +
                           "(LinkURL, ParentURL, Status, head, tail, threadID, depth, ID) "
                           "VALUES(?, '', 'D', 0, 1, 250, 0, 1)");
    link.Bind(1, startUrl);
    link.Run();
    db.Exec(Format(kCreateFileTable, FileTableName(title)));
    db.Exec("INSERT INTO " + FileTableName(title) +
            "(FileURL, Status, ID) VALUES('first', 'O', 0)");
    // A reasons table that a failed delete left behind belongs to no project: it starts empty.
    DropReasonTable(db, title);
    // Creation is skipped for a table that exists, so the drop has to come first for old reasons
    // to disappear.
    CreateReasonTable(db, title);
}

void DropLinkTable(Database& db, std::string_view title) {
    // The statement below has no IF EXISTS, so a link table that is already gone is a failure,
    // unlike a missing reasons table.
    RefuseMasterTableTitle(title);
    db.Exec("drop table " + LinkTableName(title));
}

void DropFileTable(Database& db, std::string_view title) {
    RefuseMasterTableTitle(title);
    db.Exec("drop table " + FileTableName(title));
}

namespace {

void RefuseMasterTableTitle(std::string_view title) {
    if (IsMasterTableTitle(title))
        throw DbError(0, "\"" + std::string(title) + "\" names the master table");
}

}  // namespace

// The picture path lives in the destinationpath column of template row 2, which CreateSchema fills
// with an empty text.
std::string ReadBackgroundPath(Database& db) {
    Statement select(db, "SELECT destinationpath FROM quorvane WHERE ID = ?");
    select.Bind(1, kBackgroundRowID);
    if (!select.Step())
        throw DbError(0, "template row 2 is missing");
    return select.ColumnText(0);
}

void WriteBackgroundPath(Database& db, std::string_view path) {
    Statement update(db, "UPDATE quorvane SET destinationpath = ? WHERE ID = ?");
    update.Bind(1, path).Bind(2, kBackgroundRowID);
    update.Run();
}
