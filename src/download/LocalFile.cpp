#include "download/LocalFile.h"

LocalFile::LocalFile(const std::string& path, Mode mode)
    : m_pFile(std::fopen(path.c_str(), mode == Mode::Rewrite ? "wb" : "ab")) {}

bool LocalFile::Write(const char* data, std::size_t size) {
    return m_pFile && std::fwrite(data, 1, size, m_pFile.get()) == size;
}

bool LocalFile::Close() {
    if (!m_pFile)
        return true;
    return std::fclose(m_pFile.release()) == 0;
}
