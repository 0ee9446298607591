// Reaching the levels below the download directory without following symbolic links. The
// download directory itself is taken as the user typed it (it may be a link: the user's
// choice); every level below it is opened relative to the one above with O_NOFOLLOW, so a
// link planted inside the tree never leads a download elsewhere.
#pragma once

#include <string>
#include <string_view>
#include <utility>

// An open file descriptor, closed when it goes out of scope.
class FileDescriptor {
  public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(other.Release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    int Get() const { return m_fd; }
    int Release();

  private:
    int m_fd = -1;
};

// The directory root/relativeDirectory ("" is root itself) as an O_PATH descriptor. Levels
// are separated by "/"; empty segments are skipped, "." and ".." are refused (EINVAL).
// With create, missing levels are made (a missing root with MakeDirectoryPath). A closed
// descriptor, errno telling why, when a level is a symbolic link or no directory (ENOTDIR)
// or cannot be made.
FileDescriptor OpenDirectoryBeneath(const std::string& root, std::string_view relativeDirectory,
                                    bool create);

// Whether every "/"-separated segment of path (empty ones included) passes test.
template <typename Test>
bool EverySegment(std::string_view path, Test test) {
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string_view::npos)
            slash = path.size();
        if (!test(path.substr(start, slash - start)))
            return false;
        start = slash + 1;
    }
    return true;
}

// A relative file path split into its directory ("" or ending with "/") and its name.
std::pair<std::string_view, std::string_view> SplitRelativePath(std::string_view relative);

// What is at name in the directory: nothing, a regular file, or something else (a link,
// a directory, a device); Unknown when the look-up itself failed (errno tells why).
enum class EntryKind { Missing, Regular, Other, Unknown };
EntryKind EntryAt(int directoryFd, const std::string& name);
