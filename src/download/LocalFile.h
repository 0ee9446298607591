// A download's local file: where it is (the download directory and the path below it) and
// the buffered file itself ("wb" or "ab"), closed when it goes out of scope. Every level
// below the download directory, the file included, is opened without following a symbolic
// link, so a link planted in the tree makes the open fail instead of writing elsewhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// The extended attribute that holds a download's origin (FileOrigin::Encode).
inline constexpr const char* kOriginAttribute = "user.fennwick.origin";

struct LocalFilePath {
    LocalFilePath() = default;
    LocalFilePath(std::string rootDirectory, std::string relativePath)
        : root(std::move(rootDirectory)), relative(std::move(relativePath)) {}
    // A full path: its directory is the root and its name the path below it.
    LocalFilePath(const std::string& fullPath);  // NOLINT(google-explicit-constructor)
    LocalFilePath(const char* fullPath) : LocalFilePath(std::string(fullPath)) {}  // NOLINT

    // The path as the user sees it: the root, one "/", the relative path.
    std::string Full() const;
    bool operator==(const LocalFilePath&) const = default;

    std::string root;      // the download directory, taken as the user gave it
    std::string relative;  // "/"-separated levels below it, the file name last
};

class LocalFile {
  public:
    // CreateNew: only a file that is not there yet; an entry of its name, of any kind,
    // leaves it closed.
    enum class Mode { Rewrite, Append, CreateNew };

    // Opens (creating when missing) the file; a path that meets a symbolic link, a level
    // that is missing, or an entry that is not a regular file leaves it closed.
    LocalFile(const LocalFilePath& path, Mode mode);
    bool IsOpen() const { return m_file != nullptr; }
    bool Write(const char* data, std::size_t size);
    // Flushes and closes; false when the buffered bytes could not be written.
    bool Close();
    // Stores origin in the file's origin attribute, on the open file, before any byte is
    // written. Where the file system refuses it, no older origin is left behind.
    bool SetOrigin(std::string_view origin);
    // Closes the file and removes it: a partial file that is not to be kept.
    void Discard();

  private:
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    LocalFilePath m_path;
    std::unique_ptr<std::FILE, Closer> m_file;
};

// The size of a local file; 0 when it does not exist, cannot be opened without following
// a symbolic link, or is no regular file.
std::uint64_t GetLocalFileSize(const LocalFilePath& path);

// The origin attribute of an existing local file (never through a symlink); nullopt when
// the file or the attribute is missing.
std::optional<std::string> ReadLocalOrigin(const LocalFilePath& path);

// Whether the file at path was started for the file row of source (SourceKey): its origin
// attribute names it. A file without the attribute is somebody else's, unless the file
// system keeps no attributes at all: then nothing tells, and it counts as the row's.
bool StartedForSource(const LocalFilePath& path, std::string_view source);

// Whether a regular file is at path; a symbolic link or anything else there is none.
bool LocalFileExists(const LocalFilePath& path);

// Removes the entry at path from the directory it is in, never through a link.
void RemoveLocalFile(const LocalFilePath& path);

// Replacing a file that is there already: the new one is written into a hidden sibling in
// the same directory (".<name>.fennwick-part", the name shortened with a hash where it would
// not fit), which takes the file's place only once it is complete.
LocalFilePath TemporarySibling(const LocalFilePath& path);

// Puts the complete file at temporary (a sibling of target) in target's place: flushed to
// the disk, then renamed over target in one step. False when it cannot be; both stay then.
bool ReplaceLocalFile(const LocalFilePath& temporary, const LocalFilePath& target);
