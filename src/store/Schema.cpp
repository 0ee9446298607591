/*
 * Creates the master table with its three template rows, or brings an older one up to the present
 * columns. The user_version stored in the database decides which work is left: CreateSchema writes
 * it at the end, and UpgradeSchema returns early when it is high enough. The web settings are
 * declared twice, in kCreateMaster and in kWebColumns, and both must agree in name, type, default
 * and order, so that new and upgraded databases end up alike.
 */
#include "store/Schema.h"

#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "platform/Database.h"

namespace {

// The web columns stand after ID because ALTER TABLE can only append, and a new table should match
// an upgraded one. ID is declared "int", not "INTEGER", so SQLite does not number rows by itself:
// each insert has to supply an ID, as AppendMasterRow does.
constexpr const char* kCreateMaster =
    "CREATE TABLE quorvane(title varChar(255) NOT NULL DEFAULT '', linkhead int DEFAULT 0, li"
    "nktail int DEFAULT 0, filehead int DEFAULT 0, filetail int DEFAULT 0, ifotherfile1 int D"
    "EFAULT 0, extname1 varChar(10) NOT NULL DEFAULT '', file1reletext varChar(255) NOT NULL "
    "DEFAULT '', ifotherfile2 int DEFAULT 0, extname2 varChar(10) NOT NULL DEFAULT '', file2r"
    "eletext varChar(255) NOT NULL DEFAULT '', ifotherfile3 int DEFAULT 0, extname3 varChar(1"
    "0) NOT NULL DEFAULT '', file3reletext varChar(255) NOT NULL DEFAULT '', ifotherfile4 int"
    " DEFAULT 0, extname4 varChar(10) NOT NULL DEFAULT '', file4reletext varChar(255) NOT NUL"
    "L DEFAULT '', ifotherfile5 int DEFAULT 0, extname5 varChar(10) NOT NULL DEFAULT '', file"
    "5reletext varChar(255) NOT NULL DEFAULT '', ifotherfile6 int DEFAULT 0, extname6 varChar"
    "(10) NOT NULL DEFAULT '', file6reletext varChar(255) NOT NULL DEFAULT '', ifpicture int "
    "DEFAULT 0, maximumsize int DEFAULT 0, minimumsize int DEFAULT 0, minimumwidth int DEFAUL"
    "T 0, minimumheight int DEFAULT 0, picturereletext varChar(255) NOT NULL DEFAULT '', dest"
    "inationpath text NOT NULL DEFAULT '', depth int DEFAULT 0, DefaultPath text NOT NULL DEF"
    "AULT '', simuldownload int DEFAULT 0, scanlinks int DEFAULT 0, ifsourcepath int DEFAULT "
    "0, ifoverwrite int DEFAULT 0, username varChar(255) NOT NULL DEFAULT '', tpassword varCh"
    "ar(255) NOT NULL DEFAULT '', starturl varChar(255) NOT NULL DEFAULT '', ifretryfailed in"
    "t DEFAULT 0, ID int NOT NULL PRIMARY KEY, ResponsivePictures int DEFAULT 0, ObeyRobots int DEF"
    "AULT 0, HostConnections int DEFAULT 0, HostDelay int DEFAULT 0, Cookies int DEFAULT 1, Cooki"
    "esFile text NOT NULL DEFAULT '')";

// Template row 0, the defaults of new projects; "%s" takes the destinationpath, then DefaultPath.
constexpr const char* kInsertDefaults =
    "INSERT INTO [quorvane]([title],[linkhead],[linktail],[filehead],[filetail],[ifotherfile1"
    "],[extname1],[file1reletext],[ifotherfile2],[extname2],[file2reletext],[ifotherfile3],[e"
    "xtname3],[file3reletext],[ifotherfile4],[extname4],[file4reletext],[ifotherfile5],[extna"
    "me5],[file5reletext],[ifotherfile6],[extname6],[file6reletext],[ifpicture],[maximumsize]"
    ",[minimumsize],[minimumwidth],[minimumheight],[picturereletext],[destinationpath],[depth"
    "],[DefaultPath],[simuldownload],[scanlinks],[ifsourcepath],[ifoverwrite],[username],[tpa"
    "ssword],[starturl],ifretryfailed,[ID]) VALUES('quorvane','0','1','0','0','0','','','0','"
    "','','0','','','0','','','0','','','0','','','1','0','16','100','100','','%s','2','%s','"
    "20','1','1','1','','','',1,0)";

// Template row 2, the list's background picture (empty: white); "%s" takes DefaultPath.
constexpr const char* kInsertBackground =
    "INSERT INTO [quorvane]([title],[linkhead],[linktail],[filehead],[filetail],[ifotherfile1"
    "],[extname1],[file1reletext],[ifotherfile2],[extname2],[file2reletext],[ifotherfile3],[e"
    "xtname3],[file3reletext],[ifotherfile4],[extname4],[file4reletext],[ifotherfile5],[extna"
    "me5],[file5reletext],[ifotherfile6],[extname6],[file6reletext],[ifpicture],[maximumsize]"
    ",[minimumsize],[minimumwidth],[minimumheight],[picturereletext],[destinationpath],[depth"
    "],[DefaultPath],[simuldownload],[scanlinks],[ifsourcepath],[ifoverwrite],[username],[tpa"
    "ssword],[starturl],ifretryfailed,[ID]) VALUES('quorvane','0','1','0','0','0','','','0','"
    "','','0','','','0','','','0','','','0','','','1','0','16','100','100','','','6','%s','50"
    "','1','0','1','','','',1,2)";

// The web settings' columns, as kCreateMaster declares them after ID.
struct WebColumn {
    std::string_view name;
    // Goes into ADD COLUMN as it stands. SQLite accepts NOT NULL there only with a non-NULL
    // default, which existing rows then take.
    std::string_view declaration;
};
constexpr WebColumn kWebColumns[] = {
    {"ResponsivePictures", "int DEFAULT 0"},
    {"ObeyRobots", "int DEFAULT 0"},
    {"HostConnections", "int DEFAULT 0"},
    {"HostDelay", "int DEFAULT 0"},
    {"Cookies", "int DEFAULT 1"},
    {"CookiesFile", "text NOT NULL DEFAULT ''"},
};

// Row 1 only holds its place, so that project IDs begin at 3. Its other columns take the table's
// defaults.
constexpr const char* kInsertReserved = "INSERT INTO quorvane(title, ID) VALUES('quorvane', 1)";

// The fixed texts of the template rows: stored, never read by the program.
constexpr std::string_view kTemplateDestination = "e:\\develop\\downfile";
constexpr std::string_view kTemplateDefaultPath = "e:\\develop\\";

// Replaces each "%s" in turn by the next value, as the texts above expect.
std::string Fill(std::string_view text, std::initializer_list<std::string_view> values) {
    // Inserted values are not scanned again, and a "%s" left over once the values run out is
    // copied literally. With the values a and b, "'%s','2','%s'" becomes "'a','2','b'". Nothing is
    // escaped, so a value with a single quote would end the SQL string early.
    std::string out;
    auto value = values.begin();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 's' && value != values.end()) {
            out += *value++;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

// The template inserts name no web columns, so these rows take the declared defaults, such as 1
// for Cookies.
void CreateSchema(Database& db) {
    db.Exec(kCreateMaster);
    db.Exec(Fill(kInsertDefaults, {kTemplateDestination, kTemplateDefaultPath}));
    db.Exec(kInsertReserved);
    // In a new database this row has the highest ID, so AppendMasterRow copies its DefaultPath
    // into the first project.
    db.Exec(Fill(kInsertBackground, {kTemplateDefaultPath}));
    db.Exec("PRAGMA user_version = " + std::to_string(kSchemaVersion));
}

// SQLite reports user_version 0 for a database in which it was never set, so such a file counts as
// older than any numbered schema.
int SchemaVersion(Database& db) {
    Statement version(db, "PRAGMA user_version");
    return version.Step() ? static_cast<int>(version.ColumnInt(0)) : 0;
}

void UpgradeSchema(Database& db) {
    // A higher version also returns here, so a database written with a later schema keeps its
    // number.
    if (SchemaVersion(db) >= kSchemaVersion)
        return;
    // std::less<> lets contains() take the string_view names without building a std::string for
    // each.
    std::set<std::string, std::less<>> present;
    {
        // The inner block closes this read before the ALTER statements change the same table.
        Statement columns(db, "PRAGMA table_info(quorvane)");
        while (columns.Step())
            present.insert(columns.ColumnText(1));
    }
    if (present.empty())
        return;
    // A compaction may have recorded version 1 with some columns added already: add only
    // the missing ones.
    for (const WebColumn& column : kWebColumns) {
        // If only Cookies is present, the other five are added, in the order of kWebColumns.
        if (!present.contains(column.name))
            db.Exec("ALTER TABLE quorvane ADD COLUMN " + std::string(column.name) + " " +
                    std::string(column.declaration));
    }
    // Recorded last: if an ALTER throws, the old number remains and the next call adds whatever is
    // still missing.
    db.Exec("PRAGMA user_version = " + std::to_string(kSchemaVersion));
}
