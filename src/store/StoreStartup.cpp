#include "store/StoreStartup.h"

#include <QLockFile>
#include <QString>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/Database.h"
#include "platform/LogCategories.h"
#include "platform/Settings.h"
#include "store/DataUnit.h"
#include "store/DatabaseMaintenance.h"
#include "store/Schema.h"

namespace {

// The run lock beside the database, held for the moments of start-up that touch the files of
// a compaction: every compaction holds it, so while start-up does, none is writing.
class StartupLock {
  public:
    explicit StartupLock(const std::string& dataDirectory)
        : m_lock(QString::fromStdString(DatabasePath(dataDirectory) + ".lock")) {
        // As the run lock: stale only when its process is gone.
        m_lock.setStaleLockTime(0);
        m_held = m_lock.tryLock(0);
    }
    bool held() const { return m_held; }

  private:
    QLockFile m_lock;
    bool m_held = false;
};

}  // namespace

std::unique_ptr<Store> StartStore() {
    const std::optional<std::string> path = ReadDataPath();
    if (!path)
        return nullptr;
    const std::string& dataDirectory = *path;
    // The settings' data directory is made on the first start (a system-wide settings file
    // names one in each user's home); --data-dir names one that exists.
    if (!DataPathOverridden()) {
        if (const std::error_code error = CreateDataDirectory(dataDirectory)) {
            qCWarning(lcStore).noquote()
                << "the data directory" << QString::fromStdString(dataDirectory)
                << "cannot be created:" << QString::fromStdString(error.message());
        }
    }

    const int check = CheckDatabase(dataDirectory);
    {
        // Another program that holds the lock may be compacting: its files stay, and a new
        // file is then left to be encrypted by the key of the connection.
        const StartupLock lock(dataDirectory);
        if (lock.held()) {
            RemoveStaleTemporaries(dataDirectory);
            if (check == DATABASE_CREATED)
                CompactNewDatabase(dataDirectory);
        }
    }

    auto store = std::make_unique<Store>(dataDirectory, DatabasePassword());
    DataUnit([&] {
        Database& db = store->ThisThreadsConnection();
        if (check == DATABASE_CREATED)
            CreateSchema(db);
        else
            UpgradeSchema(db);
    });
    return store;
}

std::string MissingPathMessage() {
    return "the settings file \"" + SettingsFileName() +
           "\" has no value \"Path\" in its group [Settings] (the data directory)";
}

std::error_code CreateDataDirectory(const std::string& path) {
    namespace fs = std::filesystem;
    constexpr mode_t kOwnerOnly = 0700;
    std::vector<fs::path> missing;
    std::error_code error;
    fs::path target = fs::absolute(path, error).lexically_normal();
    if (!target.has_filename())
        target = target.parent_path();
    if (error)
        return error;
    for (fs::path level = target; !level.empty(); level = level.parent_path()) {
        std::error_code missingLevel;
        if (fs::exists(fs::symlink_status(level, missingLevel)) || level == level.parent_path())
            break;
        missing.push_back(level);
    }
    for (auto level = missing.rbegin(); level != missing.rend(); ++level) {
        if (::mkdir(level->c_str(), kOwnerOnly) != 0) {
            if (errno == EEXIST)
                continue;
            return {errno, std::generic_category()};
        }
        ::chmod(level->c_str(), kOwnerOnly);
    }
    if (!fs::is_directory(target, error))
        return error ? error : std::make_error_code(std::errc::not_a_directory);
    return {};
}
