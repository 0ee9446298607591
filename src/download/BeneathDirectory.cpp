#include "download/BeneathDirectory.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "download/DirectoryPath.h"

namespace {

constexpr int kLevelFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

FileDescriptor OpenRoot(const std::string& root, bool create) {
    FileDescriptor fd(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (fd.IsOpen() || errno != ENOENT || !create)
        return fd;
    if (MakeDirectoryPath(root) == 0)
        return fd;
    return FileDescriptor(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// One level below parent. A symbolic link is no directory here (O_PATH with O_NOFOLLOW
// and O_DIRECTORY fails on it with ENOTDIR); a level made by someone else meanwhile is
// opened as it is.
FileDescriptor OpenLevel(int parent, const std::string& name, bool create) {
    FileDescriptor fd(::openat(parent, name.c_str(), kLevelFlags));
    if (fd.IsOpen() || errno != ENOENT || !create)
        return fd;
    if (::mkdirat(parent, name.c_str(), 0777) != 0 && errno != EEXIST)
        return fd;
    return FileDescriptor(::openat(parent, name.c_str(), kLevelFlags));
}

// Every level at once, by the kernel, under the same rules: no level may be a symbolic link,
// and none may lead out of parent. A closed descriptor when that fails for any reason (a
// missing level, a link, a kernel without openat2); the walk one level at a time then tells
// why, and makes missing levels.
FileDescriptor OpenAllLevels(int parent, std::string_view relativeDirectory) {
    const std::string path(relativeDirectory);
    open_how how{};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
    return FileDescriptor(
        static_cast<int>(::syscall(SYS_openat2, parent, path.c_str(), &how, sizeof how)));
}

// "." and ".." are refused as levels, whatever the kernel would make of them.
bool HasDotLevel(std::string_view relativeDirectory) {
    return !EverySegment(relativeDirectory,
                         [](std::string_view name) { return name != "." && name != ".."; });
}

}  // namespace

FileDescriptor::~FileDescriptor() {
    if (m_fd >= 0)
        ::close(m_fd);
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.Release();
    }
    return *this;
}

int FileDescriptor::Release() {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

FileDescriptor OpenDirectoryBeneath(const std::string& root, std::string_view relativeDirectory,
                                    bool create) {
    FileDescriptor current = OpenRoot(root, create);
    if (!current.IsOpen() || relativeDirectory.empty())
        return current;
    if (!HasDotLevel(relativeDirectory)) {
        if (FileDescriptor all = OpenAllLevels(current.Get(), relativeDirectory); all.IsOpen())
            return all;
    }
    std::size_t start = 0;
    while (current.IsOpen() && start < relativeDirectory.size()) {
        std::size_t slash = relativeDirectory.find('/', start);
        if (slash == std::string_view::npos)
            slash = relativeDirectory.size();
        const std::string name(relativeDirectory.substr(start, slash - start));
        start = slash + 1;
        if (name.empty())
            continue;
        if (name == "." || name == "..") {
            errno = EINVAL;
            return FileDescriptor();
        }
        FileDescriptor next = OpenLevel(current.Get(), name, create);
        const int error = errno;
        current = std::move(next);
        errno = error;
    }
    return current;
}

std::pair<std::string_view, std::string_view> SplitRelativePath(std::string_view relative) {
    const std::size_t slash = relative.rfind('/');
    if (slash == std::string_view::npos)
        return {std::string_view(), relative};
    return {relative.substr(0, slash + 1), relative.substr(slash + 1)};
}

EntryKind EntryAt(int directoryFd, const std::string& name) {
    struct stat info {};
    if (::fstatat(directoryFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? EntryKind::Missing : EntryKind::Unknown;
    return S_ISREG(info.st_mode) ? EntryKind::Regular : EntryKind::Other;
}
