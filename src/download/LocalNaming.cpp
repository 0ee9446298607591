#include "download/LocalNaming.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "download/DirectoryPath.h"
#include "download/ObjectPath.h"
#include "download/PathContainment.h"
#include "store/Connection.h"
#include "store/ProjectRecord.h"

namespace {

constexpr int kLastCandidate = 10000;

bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

std::string WithSlash(std::string_view directory) {
    std::string result(directory);
    if (result.empty() || result.back() != '/')
        result += '/';
    return result;
}

std::string WithoutSlash(std::string_view directory) {
    if (!directory.empty() && directory.back() == '/')
        directory.remove_suffix(1);
    return std::string(directory);
}

std::string RestoredDirectory(const ObjectPathParts& parts, std::string_view destination) {
    const std::string base = WithoutSlash(destination);
    if (parts.directory.empty() || parts.directory.front() != '/')
        return base + '/' + parts.directory;
    return base + parts.directory;
}

std::string FreeCandidate(const std::string& directory, const ObjectPathParts& parts) {
    for (int k = 0; k < kLastCandidate; ++k) {
        const std::string suffix = k == 0 ? std::string() : std::to_string(k);
        std::string candidate = directory + parts.name + suffix + parts.extension;
        if (!Exists(candidate))
            return candidate;
    }
    return directory + parts.name + std::to_string(kLastCandidate) + parts.extension;
}

}  // namespace

NamingOptions NamingOptionsOf(const ProjectRecord& project) {
    return NamingOptions{project.destinationpath, project.ifsourcepath, project.ifoverwrite};
}

std::optional<std::string> BuildLocalPath(std::string_view objectPath,
                                          const NamingOptions& options) {
    const ObjectPathParts parts = SplitObjectPath(objectPath);
    const std::string_view destination = options.destinationpath;
    if (destination.empty() || !IsSafeObjectPath(parts))
        return std::nullopt;
    std::string local;
    if (options.ifsourcepath != 0) {
        const std::string directory = RestoredDirectory(parts, destination);
        local = directory + parts.name + parts.extension;
        if (!IsInsideDirectory(local, destination) || IsStoreFile(local))
            return std::nullopt;
        if (!Exists(directory))
            MakeDirectoryPath(directory);
        return local;
    }
    if (options.ifoverwrite == OVERWRITE || options.ifoverwrite == RESUME) {
        local = WithSlash(destination) + parts.name + parts.extension;
    } else {
        local = FreeCandidate(WithSlash(destination), parts);
    }
    if (!IsInsideDirectory(local, destination) || IsStoreFile(local))
        return std::nullopt;
    return local;
}

bool ReserveLocalFile(const std::string& localPath) {
    const int fd = ::open(localPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}
