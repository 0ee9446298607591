#include "download/LocalFile.h"

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>

namespace {

constexpr std::size_t kMaxOriginBytes = 4096;

}  // namespace

LocalFile::LocalFile(const std::string& path, Mode mode)
    : m_strPath(path), m_pFile(std::fopen(path.c_str(), mode == Mode::Rewrite ? "wb" : "ab")) {}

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

void LocalFile::Discard() {
    Close();
    ::unlink(m_strPath.c_str());
}

std::optional<std::string> ReadLocalOrigin(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::array<char, kMaxOriginBytes> buffer{};
    const ssize_t size = ::fgetxattr(fd, kOriginAttribute, buffer.data(), buffer.size());
    ::close(fd);
    if (size < 0)
        return std::nullopt;
    return std::string(buffer.data(), static_cast<std::size_t>(size));
}
