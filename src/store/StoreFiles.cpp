#include "store/StoreFiles.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>

bool IsStoreFile(const std::string& path, const std::string& dataDirectory) {
    constexpr std::array<std::string_view, 6> kNames = {
        "QJfenn.qjf",         "QJfenn.qjf-wal",  "QJfenn.qjf-shm",
        "QJfenn.qjf-journal", "QJfenn.qjf.lock", "QJfenn.qjf.lock.rmlock"};
    // The name after the last "/", as the path's filename: every downloaded file's path comes
    // here, and only one named as a store file is worth resolving.
    const std::string_view whole(path);
    const std::string_view name = whole.substr(whole.rfind('/') + 1);
    if (dataDirectory.empty() || std::ranges::find(kNames, name) == kNames.end())
        return false;
    namespace fs = std::filesystem;
    const fs::path file(path);
    std::error_code error;
    const fs::path directory = fs::weakly_canonical(file.parent_path(), error);
    const fs::path data = fs::weakly_canonical(fs::path(dataDirectory), error);
    return !error && directory == data;
}
