/*
 * Reads a directory's names into a set and builds numbered names from one counter per stem and
 * extension.
 */
#include "download/DirectoryNames.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <memory>

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

std::optional<DirectoryNames> DirectoryNames::Read(int directoryFd) {
    // Opened anew through "." because an O_PATH descriptor cannot be read; closedir then closes
    // this one, not the caller's.
    const int fd = ::openat(directoryFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    const std::unique_ptr<DIR, DirCloser> dir(::fdopendir(fd));
    if (!dir) {
        ::close(fd);
        return std::nullopt;
    }
    DirectoryNames names;
    while (const dirent* entry = ::readdir(dir.get()))
        names.m_names.insert(entry->d_name);
    return names;
}

// A new pair starts at 0, the plain name.
std::uint64_t& DirectoryNames::NextNumber(const std::string& stem, const std::string& extension) {
    // "/" cannot occur in a file name, so the key is unambiguous.
    return m_nextNumbers[stem + '/' + extension];
}

// Different stems can meet: "photo" with 12 and "photo1" with 2 both give "photo12".
std::string NumberedName(const std::string& stem, std::uint64_t k, const std::string& extension) {
    if (k == 0)
        return stem + extension;
    return stem + std::to_string(k) + extension;
}
