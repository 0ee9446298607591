#include "download/LocalFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>

#include "download/BeneathDirectory.h"
#include "download/FileOrigin.h"

namespace {

constexpr std::size_t kMaxOriginBytes = 4096;
constexpr std::string_view kTemporarySuffix = ".fennwick-part";
// What is kept of a name too long for its temporary sibling, before the hash.
constexpr std::size_t kKeptNameBytes = 200;

// The parent directory of path, opened beneath its root, and the entry's name in it; a
// closed descriptor (errno EINVAL) for a path without a plain name.
std::pair<FileDescriptor, std::string> ParentAndName(const LocalFilePath& path) {
    const auto [directory, name] = SplitRelativePath(path.relative);
    if (name.empty() || name == "." || name == "..") {
        errno = EINVAL;
        return {FileDescriptor(), std::string()};
    }
    return {OpenDirectoryBeneath(path.root, directory, false), std::string(name)};
}

// The file below its root, opened with flags plus O_NOFOLLOW; closed unless it is a
// regular file. O_NONBLOCK keeps a planted FIFO from blocking the open; it is cleared
// again for the regular file that remains. A file that O_EXCL created is a new regular one:
// it needs neither.
FileDescriptor OpenBeneath(const LocalFilePath& path, int flags) {
    const auto [parent, name] = ParentAndName(path);
    if (!parent.IsOpen())
        return FileDescriptor();
    if ((flags & O_EXCL) != 0)
        return FileDescriptor(
            ::openat(parent.Get(), name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, 0666));
    FileDescriptor fd(
        ::openat(parent.Get(), name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666));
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

// FNV-1a: stable from run to run, so a shortened name always gets the same sibling.
std::uint64_t NameHash(std::string_view name) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

std::string TemporaryName(std::string_view name) {
    if (1 + name.size() + kTemporarySuffix.size() <= NAME_MAX)
        return "." + std::string(name) + std::string(kTemporarySuffix);
    std::array<char, 17> hex{};
    std::snprintf(hex.data(), hex.size(), "%016llx",
                  static_cast<unsigned long long>(NameHash(name)));
    return "." + std::string(name.substr(0, kKeptNameBytes)) + "~" + hex.data() +
           std::string(kTemporarySuffix);
}

// The origin attribute of the file at path; nullopt when the file or the attribute is
// missing, with unsupported set when the file system keeps no attributes at all.
std::optional<std::string> ReadOriginAttribute(const LocalFilePath& path, bool& unsupported) {
    unsupported = false;
    const FileDescriptor fd = OpenBeneath(path, O_RDONLY);
    if (!fd.IsOpen())
        return std::nullopt;
    std::array<char, kMaxOriginBytes> buffer{};
    const ssize_t size = ::fgetxattr(fd.Get(), kOriginAttribute, buffer.data(), buffer.size());
    if (size < 0) {
        unsupported = errno == ENOTSUP;
        return std::nullopt;
    }
    return std::string(buffer.data(), static_cast<std::size_t>(size));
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
    const int flags = O_WRONLY | O_CREAT |
                      (mode == Mode::Rewrite     ? O_TRUNC
                       : mode == Mode::CreateNew ? O_EXCL
                                                 : O_APPEND);
    // O_TRUNC on an open that then turns out not to be a regular file truncates nothing:
    // FIFOs and devices ignore it, and directories cannot be opened for writing at all.
    FileDescriptor fd = OpenBeneath(path, flags);
    if (!fd.IsOpen())
        return;
    m_file.reset(::fdopen(fd.Get(), mode == Mode::Append ? "ab" : "wb"));
    if (m_file)
        fd.Release();
}

bool LocalFile::Write(const char* data, std::size_t size) {
    return m_file && std::fwrite(data, 1, size, m_file.get()) == size;
}

bool LocalFile::Close() {
    if (!m_file)
        return true;
    return std::fclose(m_file.release()) == 0;
}

bool LocalFile::SetOrigin(std::string_view origin) {
    if (!m_file)
        return false;
    const int fd = ::fileno(m_file.get());
    if (origin.size() <= kMaxOriginBytes &&
        ::fsetxattr(fd, kOriginAttribute, origin.data(), origin.size(), 0) == 0)
        return true;
    ::fremovexattr(fd, kOriginAttribute);
    return false;
}

void LocalFile::Discard() {
    Close();
    RemoveLocalFile(m_path);
}

std::uint64_t GetLocalFileSize(const LocalFilePath& path) {
    const FileDescriptor fd = OpenBeneath(path, O_RDONLY);
    struct stat info {};
    if (!fd.IsOpen() || ::fstat(fd.Get(), &info) != 0)
        return 0;
    return static_cast<std::uint64_t>(info.st_size);
}

std::optional<std::string> ReadLocalOrigin(const LocalFilePath& path) {
    bool unsupported = false;
    return ReadOriginAttribute(path, unsupported);
}

bool StartedForSource(const LocalFilePath& path, std::string_view source) {
    bool unsupported = false;
    const std::optional<std::string> text = ReadOriginAttribute(path, unsupported);
    if (!text)
        return unsupported;
    const std::optional<FileOrigin> origin = FileOrigin::Decode(*text);
    return origin && origin->source == source;
}

bool LocalFileExists(const LocalFilePath& path) {
    const auto [parent, name] = ParentAndName(path);
    return parent.IsOpen() && EntryAt(parent.Get(), name) == EntryKind::Regular;
}

void RemoveLocalFile(const LocalFilePath& path) {
    const auto [parent, name] = ParentAndName(path);
    if (parent.IsOpen())
        ::unlinkat(parent.Get(), name.c_str(), 0);
}

LocalFilePath TemporarySibling(const LocalFilePath& path) {
    const auto [directory, name] = SplitRelativePath(path.relative);
    return LocalFilePath(path.root, std::string(directory) + TemporaryName(name));
}

bool ReplaceLocalFile(const LocalFilePath& temporary, const LocalFilePath& target) {
    const auto [parent, name] = ParentAndName(target);
    const auto [directory, temporaryName] = SplitRelativePath(temporary.relative);
    if (!parent.IsOpen() || temporary.root != target.root ||
        directory != SplitRelativePath(target.relative).first)
        return false;
    const std::string from(temporaryName);
    const FileDescriptor file(
        ::openat(parent.Get(), from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file.IsOpen() || ::fsync(file.Get()) != 0)
        return false;
    return ::renameat(parent.Get(), from.c_str(), parent.Get(), name.c_str()) == 0;
}
