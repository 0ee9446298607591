#include "download/LocalFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "download/BeneathDirectory.h"

namespace {

constexpr std::size_t kMaxOriginBytes = 4096;

// The file below its root, opened with flags plus O_NOFOLLOW; closed unless it is a
// regular file. O_NONBLOCK keeps a planted FIFO from blocking the open; it is cleared
// again for the regular file that remains.
FileDescriptor OpenBeneath(const LocalFilePath& path, int flags) {
    const auto [directory, name] = SplitRelativePath(path.relative);
    if (name.empty() || name == "." || name == "..") {
        errno = EINVAL;
        return FileDescriptor();
    }
    const FileDescriptor parent = OpenDirectoryBeneath(path.root, directory, false);
    if (!parent.IsOpen())
        return FileDescriptor();
    FileDescriptor fd(::openat(parent.Get(), std::string(name).c_str(),
                               flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666));
    struct stat info {};
    if (!fd.IsOpen() || ::fstat(fd.Get(), &info) != 0)
        return FileDescriptor();
    if (!S_ISREG(info.st_mode)) {
        errno = EISDIR;
        return FileDescriptor();
    }
    ::fcntl(fd.Get(), F_SETFL, ::fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// The directory part of a full path: "." for a bare name, "/" for a name at the top.
std::string DirectoryOf(const std::string& fullPath) {
    const std::size_t slash = fullPath.rfind('/');
    if (slash == std::string::npos)
        return std::string(1, '.');
    return fullPath.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace

LocalFilePath::LocalFilePath(const std::string& fullPath)
    : LocalFilePath(DirectoryOf(fullPath), fullPath.substr(fullPath.rfind('/') + 1)) {}

std::string LocalFilePath::Full() const {
    if (!root.empty() && root.back() == '/')
        return root + relative;
    return root + "/" + relative;
}

LocalFile::LocalFile(const LocalFilePath& path, Mode mode) : m_path(path) {
    const int flags = O_WRONLY | O_CREAT | (mode == Mode::Rewrite ? O_TRUNC : O_APPEND);
    // O_TRUNC on an open that then turns out not to be a regular file truncates nothing:
    // FIFOs and devices ignore it, and directories cannot be opened for writing at all.
    FileDescriptor fd = OpenBeneath(path, flags);
    if (!fd.IsOpen())
        return;
    m_pFile.reset(::fdopen(fd.Get(), mode == Mode::Rewrite ? "wb" : "ab"));
    if (m_pFile)
        fd.Release();
}

bool LocalFile::Write(const char* data, std::size_t size) {
    return m_pFile && std::fwrite(data, 1, size, m_pFile.get()) == size;
}

bool LocalFile::Close() {
    if (!m_pFile)
        return true;
    return std::fclose(m_pFile.release()) == 0;
}

bool LocalFile::SetOrigin(std::string_view origin) {
    if (!m_pFile)
        return false;
    const int fd = ::fileno(m_pFile.get());
    if (origin.size() <= kMaxOriginBytes &&
        ::fsetxattr(fd, kOriginAttribute, origin.data(), origin.size(), 0) == 0)
        return true;
    ::fremovexattr(fd, kOriginAttribute);
    return false;
}

// The name is removed from the directory it was opened in, never through a link.
void LocalFile::Discard() {
    Close();
    const auto [directory, name] = SplitRelativePath(m_path.relative);
    const FileDescriptor parent = OpenDirectoryBeneath(m_path.root, directory, false);
    if (parent.IsOpen() && !name.empty())
        ::unlinkat(parent.Get(), std::string(name).c_str(), 0);
}

std::uint64_t GetLocalFileSize(const LocalFilePath& path) {
    const FileDescriptor fd = OpenBeneath(path, O_RDONLY);
    struct stat info {};
    if (!fd.IsOpen() || ::fstat(fd.Get(), &info) != 0)
        return 0;
    return static_cast<std::uint64_t>(info.st_size);
}

std::optional<std::string> ReadLocalOrigin(const LocalFilePath& path) {
    const FileDescriptor fd = OpenBeneath(path, O_RDONLY);
    if (!fd.IsOpen())
        return std::nullopt;
    std::array<char, kMaxOriginBytes> buffer{};
    const ssize_t size = ::fgetxattr(fd.Get(), kOriginAttribute, buffer.data(), buffer.size());
    if (size < 0)
        return std::nullopt;
    return std::string(buffer.data(), static_cast<std::size_t>(size));
}
