// A buffered local file of a download ("wb" or "ab"), closed when it goes out of scope.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

class LocalFile {
  public:
    enum class Mode { Rewrite, Append };

    LocalFile(const std::string& path, Mode mode);
    bool IsOpen() const { return m_pFile != nullptr; }
    bool Write(const char* data, std::size_t size);
    // Flushes and closes; false when the buffered bytes could not be written.
    bool Close();

  private:
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, Closer> m_pFile;
};
