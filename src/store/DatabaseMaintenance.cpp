#include "store/DatabaseMaintenance.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/Database.h"
#include "platform/DatabaseKey.h"
#include "platform/Settings.h"
#include "store/DataUnit.h"
#include "store/Schema.h"
#include "store/Store.h"

namespace fs = std::filesystem;

namespace {

std::string Directory(const std::string& dataDirectory) {
    // The directory with one separator at its end.
    if (!dataDirectory.empty() && dataDirectory.back() == '/')
        return dataDirectory;
    return dataDirectory + "/";
}

// The file and its write-ahead log; a file that is missing counts 0.
std::uintmax_t BytesOnDisk(const std::string& database) {
    std::uintmax_t bytes = 0;
    for (const std::string& path : {database, database + "-wal"}) {
        std::error_code error;
        const std::uintmax_t size = fs::file_size(path, error);
        if (!error)
            bytes += size;
    }
    return bytes;
}

bool NameIsTaken(const std::string& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// Writes an encrypted copy of source (opened with sourceKey) to target: the compaction. The
// copy is keyed with targetKey, a key of the database passphrase made for it
// (NewRawDatabaseKey), or with the passphrase itself when targetKey is empty.
void ExportEncrypted(const std::string& source, const std::optional<std::string>& sourceKey,
                     const std::string& target, const SecretText& targetKey) {
    auto db = Database::Open(source, sourceKey);
    if (sourceKey)
        db->Checkpoint();
    CreateOwnerOnlyFile(target);
    Statement attach(*db, "ATTACH DATABASE ? AS compacted KEY ?");
    attach.Bind(1, target).Bind(2, targetKey.empty() ? DatabasePassword() : targetKey.text());
    attach.Run();
    // Nothing of the copy counts until it is synced whole and renamed into place
    // (SyncFile), so its own commits need not wait for the disk.
    db->Exec("PRAGMA compacted.synchronous = OFF");
    db->Exec("SELECT sqlcipher_export('compacted')");
    // The copy keeps the layout version of its source. An empty source (version 0) leaves an
    // empty copy; writing its header, as version 1, makes it a real file.
    db->Exec("PRAGMA compacted.user_version = " + std::to_string(std::max(SchemaVersion(*db), 1)));
    db->Exec("DETACH DATABASE compacted");
}

// The copy's bytes on the disk, before its name can replace the database's.
bool SyncFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// Puts the finished copy in place of the database file. Renaming replaces the file in one
// step, so a full disk or a crash never leaves a half-copied database behind.
bool ReplaceDatabase(const std::string& temporary, const std::string& database) {
    if (!SyncFile(temporary))
        return false;
    std::error_code error;
    fs::rename(temporary, database, error);
    if (error)
        return false;
    fs::remove(database + "-wal", error);
    fs::remove(database + "-shm", error);
    return true;
}

bool Compact(const std::string& dataDirectory, const std::optional<std::string>& sourceKey) {
    const std::optional<std::string> temporary = ChooseTemporaryName(dataDirectory);
    if (!temporary)
        return false;
    const std::string database = Directory(dataDirectory) + "QJfenn.qjf";
    // The copy's key is derived here, once, and kept for the connections that open it next.
    SecretText targetKey;
    NewRawDatabaseKey(DatabasePassword(), targetKey);
    if (!DataUnit([&] { ExportEncrypted(database, sourceKey, *temporary, targetKey); })) {
        // A compaction that failed leaves the database unchanged and no copy behind.
        std::error_code error;
        fs::remove(*temporary, error);
        return false;
    }
    // A copy that cannot be put in place stays; the next compaction takes the next name.
    if (!ReplaceDatabase(*temporary, database))
        return false;
    if (!targetKey.empty())
        KeepRawDatabaseKey(database, DatabasePassword(), targetKey);
    return true;
}

}  // namespace

int CheckDatabase(const std::string& dataDirectory) {
    const std::string path = DatabasePath(dataDirectory);
    std::error_code error;
    if (fs::exists(path, error))
        return DATABASE_EXISTS;
    DataUnit([&] { Database::Open(path, std::nullopt); });
    return DATABASE_CREATED;
}

std::optional<std::string> ChooseTemporaryName(const std::string& dataDirectory) {
    const std::string directory = Directory(dataDirectory);
    for (int n = 0; n <= 9999; ++n) {
        const std::string name =
            directory + "QJfenn" + (n == 0 ? std::string() : std::to_string(n)) + ".tmp";
        if (!NameIsTaken(name))
            return name;
    }
    return std::nullopt;
}

bool IsCompactionTemporary(std::string_view name) {
    constexpr std::string_view kStem = "QJfenn";
    constexpr std::string_view kExtension = ".tmp";
    if (!name.starts_with(kStem))
        return false;
    name.remove_prefix(kStem.size());
    // No number, or 1 to 9999 written without leading zeros.
    std::size_t digits = 0;
    while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9')
        ++digits;
    if (digits > 4 || (digits > 0 && name[0] == '0'))
        return false;
    name.remove_prefix(digits);
    if (!name.starts_with(kExtension))
        return false;
    name.remove_prefix(kExtension.size());
    return name.empty() || name == "-journal" || name == "-wal" || name == "-shm";
}

void RemoveStaleTemporaries(const std::string& dataDirectory) {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(dataDirectory, error)) {
        if (!IsCompactionTemporary(entry.path().filename().string()))
            continue;
        std::error_code statusError;
        const fs::file_status status = entry.symlink_status(statusError);
        if (!statusError && (fs::is_regular_file(status) || fs::is_symlink(status)))
            fs::remove(entry.path(), statusError);
    }
}

void CompactNewDatabase(const std::string& dataDirectory) {
    Compact(dataDirectory, std::nullopt);
}

std::optional<CompactedSizes> CompactDatabase(Store& store) {
    const std::string& dataDirectory = store.dataDirectory();
    RemoveStaleTemporaries(dataDirectory);
    if (!ChooseTemporaryName(dataDirectory))
        return std::nullopt;
    // The file is replaced under the connections of the store: they are closed first and open
    // again on their next use. A connection still in use leaves the file as it is.
    if (!DataUnit([&] { store.CloseAllConnections(); }))
        return std::nullopt;
    const std::string database = store.databasePath();
    CompactedSizes sizes;
    sizes.before = BytesOnDisk(database);
    if (!Compact(dataDirectory, DatabasePassword()))
        return std::nullopt;
    sizes.after = BytesOnDisk(database);
    return sizes;
}
