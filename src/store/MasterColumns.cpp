#include "store/MasterColumns.h"

#include "platform/Database.h"

namespace {

#define FW_INT(member)                                                        \
    MasterColumn {                                                            \
#member, [](ProjectRecord & r) -> int* { return &r.member; }, nullptr \
    }
#define FW_TEXT(member)                                                               \
    MasterColumn {                                                                    \
#member, nullptr, [](ProjectRecord & r) -> std::string* { return &r.member; } \
    }
#define FW_TYPE(n)                                                                                 \
    MasterColumn{"ifotherfile" #n, [](ProjectRecord& r) -> int* { return &r.ifotherfile[n - 1]; }, \
                 nullptr},                                                                         \
        MasterColumn{"extname" #n, nullptr,                                                        \
                     [](ProjectRecord& r) -> std::string* { return &r.extname[n - 1]; }},          \
        MasterColumn {                                                                             \
        "file" #n "reletext", nullptr,                                                             \
            [](ProjectRecord& r) -> std::string* { return &r.filereletext[n - 1]; }                \
    }

const std::vector<MasterColumn> kColumns = {
    FW_TEXT(title),
    FW_INT(linkhead),
    FW_INT(linktail),
    FW_INT(filehead),
    FW_INT(filetail),
    FW_TYPE(1),
    FW_TYPE(2),
    FW_TYPE(3),
    FW_TYPE(4),
    FW_TYPE(5),
    FW_TYPE(6),
    FW_INT(ifpicture),
    FW_INT(maximumsize),
    FW_INT(minimumsize),
    FW_INT(minimumwidth),
    FW_INT(minimumheight),
    FW_TEXT(picturereletext),
    FW_TEXT(destinationpath),
    FW_INT(depth),
    FW_TEXT(DefaultPath),
    FW_INT(simuldownload),
    FW_INT(scanlinks),
    FW_INT(ifsourcepath),
    FW_INT(ifoverwrite),
    FW_TEXT(username),
    FW_TEXT(tpassword),
    FW_TEXT(starturl),
    FW_INT(ifretryfailed),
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

void BindMasterValue(Statement& statement, int index, const MasterColumn& column,
                     ProjectRecord& record) {
    if (column.intField != nullptr) {
        statement.Bind(index, *column.intField(record));
    } else {
        statement.Bind(index, *column.textField(record));
    }
}

void BindMasterValues(Statement& statement, const ProjectRecord& record, int first) {
    ProjectRecord values = record;  // the accessors hand out writable fields
    for (size_t i = 0; i < kColumns.size(); ++i) {
        BindMasterValue(statement, first + static_cast<int>(i), kColumns[i], values);
    }
}
