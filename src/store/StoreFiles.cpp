#include "store/StoreFiles.h"

#include <array>
#include <filesystem>
#include <string_view>

bool IsStoreFile(const std::string& path, const std::string& dataDirectory) {
    constexpr std::array<std::string_view, 6> kNames = {
        "QJfenn.qjf",         "QJfenn.qjf-wal",  "QJfenn.qjf-shm",
        "QJfenn.qjf-journal", "QJfenn.qjf.lock", "QJfenn.qjf.lock.rmlock"};
    namespace fs = std::filesystem;
    const fs::path file(path);
    const std::string name = file.filename().string();
    bool named = false;
    for (const std::string_view reserved : kNames)
        named = named || name == reserved;
    if (!named || dataDirectory.empty())
        return false;
    std::error_code error;
    const fs::path directory = fs::weakly_canonical(file.parent_path(), error);
    const fs::path data = fs::weakly_canonical(fs::path(dataDirectory), error);
    return !error && directory == data;
}
