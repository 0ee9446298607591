/*
 * Ties the master table's columns to the fields of ProjectRecord through one ordered list, from
 * which the column list, the row reader and the binder all work. An entry's position is what links
 * them: ReadMasterRow takes result column i for entry i, and BindMasterValues binds entry i at
 * first + i. A query read here must therefore select these columns first and in this order, as
 * MasterColumnList names them.
 */
#include "store/MasterColumns.h"

#include "platform/Database.h"

namespace {

// Each column by its name in the master table and the member of ProjectRecord it holds.
#define FW_INT(column, member)                                              \
    MasterColumn {                                                          \
        column, [](ProjectRecord& r) -> int* { return &r.member; }, nullptr \
    }
#define FW_TEXT(column, member)                                                     \
    MasterColumn {                                                                  \
        column, nullptr, [](ProjectRecord& r) -> std::string* { return &r.member; } \
    }
// The column names count from 1 and the array from 0: FW_TYPE(1) gives ifotherfile1, extname1 and
// file1reletext, all held in fileTypes[0].
#define FW_TYPE(n)                                         \
    FW_INT("ifotherfile" #n, fileTypes[n - 1].enabled),    \
        FW_TEXT("extname" #n, fileTypes[n - 1].extension), \
        FW_TEXT("file" #n "reletext", fileTypes[n - 1].filterText)

// Each entry has exactly one accessor, and a null intField marks a text column. Each FW_TYPE adds
// three entries, so ifotherfile1 is entry 5 and ifpicture entry 23.
const std::vector<MasterColumn> kColumns = {
    FW_TEXT("title", title),
    FW_INT("linkhead", linkhead),
    FW_INT("linktail", linktail),
    FW_INT("filehead", filehead),
    FW_INT("filetail", filetail),
    FW_TYPE(1),
    FW_TYPE(2),
    FW_TYPE(3),
    FW_TYPE(4),
    FW_TYPE(5),
    FW_TYPE(6),
    FW_INT("ifpicture", pictureFilter),
    FW_INT("maximumsize", maximumKb),
    FW_INT("minimumsize", minimumKb),
    FW_INT("minimumwidth", minimumWidth),
    FW_INT("minimumheight", minimumHeight),
    FW_TEXT("picturereletext", pictureFilterText),
    FW_TEXT("destinationpath", downloadDirectory),
    FW_INT("depth", depth),
    FW_TEXT("DefaultPath", DefaultPath),
    FW_INT("simuldownload", maxDownloads),
    FW_INT("scanlinks", linkScope),
    FW_INT("ifsourcepath", mirrorDirectories),
    FW_INT("ifoverwrite", existingFiles),
    FW_TEXT("username", username),
    FW_TEXT("tpassword", password),
    FW_TEXT("starturl", startUrl),
    FW_INT("ifretryfailed", retryFailed),
    // Appended after ID, by the upgrade of older files as in a new one (kWebColumns).
    FW_INT("ResponsivePictures", responsivePictures),
    FW_INT("ObeyRobots", obeyRobots),
    FW_INT("HostConnections", hostConnections),
    FW_INT("HostDelay", hostDelayMs),
    FW_INT("Cookies", cookies),
    FW_TEXT("CookiesFile", cookiesFile),
};

#undef FW_INT
#undef FW_TEXT
#undef FW_TYPE

}  // namespace

const std::vector<MasterColumn>& MasterColumns() {
    return kColumns;
}

std::string MasterColumnList() {
    std::string list;
    for (const MasterColumn& column : kColumns) {
        if (!list.empty())
            list += ", ";
        list += column.name;
    }
    return list;
}

bool ReadMasterRow(const Statement& row, ProjectRecord& record) {
    // Filling a copy leaves the caller's record untouched when a later column turns out NULL;
    // fields without a column keep the values they had.
    ProjectRecord copy = record;
    for (size_t i = 0; i < kColumns.size(); ++i) {
        const int column = static_cast<int>(i);
        if (row.ColumnIsNull(column))
            return false;
        if (kColumns[i].intField != nullptr) {
            *kColumns[i].intField(copy) = static_cast<int>(row.ColumnInt(column));
        } else {
            *kColumns[i].textField(copy) = row.ColumnText(column);
        }
    }
    record = std::move(copy);
    return true;
}

// The record is not const only because the accessors take a writable reference; its fields are
// just read here.
void BindMasterValue(Statement& statement, int index, const MasterColumn& column,
                     ProjectRecord& record) {
    if (column.intField != nullptr) {
        statement.Bind(index, *column.intField(record));
    } else {
        statement.Bind(index, *column.textField(record));
    }
}

// Uses one parameter per column without gaps: with first 1, title goes to parameter 1 and
// ifpicture to 24. Further parameters of the statement must lie outside that range.
void BindMasterValues(Statement& statement, const ProjectRecord& record, int first) {
    ProjectRecord values = record;  // the accessors hand out writable fields
    for (size_t i = 0; i < kColumns.size(); ++i) {
        BindMasterValue(statement, first + static_cast<int>(i), kColumns[i], values);
    }
}
