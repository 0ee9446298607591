#include "store/Connection.h"

#include <array>
#include <filesystem>
#include <string_view>

#include "platform/Settings.h"
#include "store/StoreStartup.h"

std::unique_ptr<Database> g_connection;

Database& Connection() {
    if (!g_connection)
        throw DbError(0, "the database is not open");
    return *g_connection;
}

std::string DatabasePath(const std::string& dataDirectory) {
    // "Path" names the directory without a trailing separator; one given with it still
    // yields a path the file system accepts.
    return dataDirectory + "/QJfenn.qjf";
}

void OpenConnection(const std::string& dataDirectory) {
    g_connection.reset();
    auto db = Database::Open(DatabasePath(dataDirectory), DatabasePassword());
    db->UseWriteAheadLog();
    g_connection = std::move(db);
}

void CloseConnection() {
    g_connection.reset();
}

bool IsStoreFile(const std::string& path) {
    constexpr std::array<std::string_view, 6> kNames = {
        "QJfenn.qjf",         "QJfenn.qjf-wal",  "QJfenn.qjf-shm",
        "QJfenn.qjf-journal", "QJfenn.qjf.lock", "QJfenn.qjf.lock.rmlock"};
    namespace fs = std::filesystem;
    const fs::path file(path);
    const std::string name = file.filename().string();
    bool named = false;
    for (const std::string_view reserved : kNames)
        named = named || name == reserved;
    if (!named || DataDirectory().empty())
        return false;
    std::error_code error;
    const fs::path directory = fs::weakly_canonical(file.parent_path(), error);
    const fs::path data = fs::weakly_canonical(fs::path(DataDirectory()), error);
    return !error && directory == data;
}
