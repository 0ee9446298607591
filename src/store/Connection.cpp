#include "store/Connection.h"

#include "platform/Settings.h"

std::unique_ptr<Database> g_pConnection;

Database& Connection() {
    if (!g_pConnection) throw DbError(0, "the database is not open");
    return *g_pConnection;
}

std::string DatabasePath(const std::string& dataDirectory) {
    // "Path" names the directory without a trailing separator; one given with it still
    // yields a path the file system accepts.
    return dataDirectory + "/QJfenn.qjf";
}

void OpenConnection(const std::string& dataDirectory) {
    g_pConnection.reset();
    auto db = Database::Open(DatabasePath(dataDirectory), DatabasePassword());
    db->UseWriteAheadLog();
    g_pConnection = std::move(db);
}

void CloseConnection() {
    g_pConnection.reset();
}
