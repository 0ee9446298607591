// A buffered local file of a download ("wb" or "ab"), closed when it goes out of scope.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The extended attribute that holds a download's origin (FileOrigin::Encode).
inline constexpr const char* kOriginAttribute = "user.fennwick.origin";

class LocalFile {
  public:
    enum class Mode { Rewrite, Append };

    LocalFile(const std::string& path, Mode mode);
    bool IsOpen() const { return m_pFile != nullptr; }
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
    std::string m_strPath;
    std::unique_ptr<std::FILE, Closer> m_pFile;
};

// The origin attribute of an existing local file (never through a symlink); nullopt when
// the file or the attribute is missing.
std::optional<std::string> ReadLocalOrigin(const std::string& path);
