#include "download/DirectoryPath.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

namespace {

bool PathExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

bool CreateDirectory(const std::string& path) {
    return ::mkdir(path.c_str(), 0777) == 0;
}

// A level that is missing is created. A level below a file fails with the reason stat gave
// (ENOTDIR), not with the EEXIST that mkdir would report for it.
bool MakeLevel(const std::string& level) {
    if (PathExists(level))
        return true;
    if (errno == ENOTDIR)
        return false;
    return CreateDirectory(level);
}

}  // namespace

int MakeDirectoryPath(std::string_view path) {
    if (path.empty())
        return 1;
    for (std::size_t slash = path.find('/', 1); slash != std::string_view::npos;
         slash = path.find('/', slash + 1)) {
        const std::string level(path.substr(0, slash + 1));
        if (!MakeLevel(level))
            return 0;
    }
    if (path.back() == '/')
        return 1;
    return CreateDirectory(std::string(path)) ? 1 : 0;
}
