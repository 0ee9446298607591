#include "download/RecentDirectories.h"

#include <sys/stat.h>

#include <algorithm>

namespace {

bool StillLinked(int directory) {
    struct stat info {};
    return ::fstat(directory, &info) == 0 && info.st_nlink > 0;
}

}  // namespace

int RecentDirectories::Open(const std::string& relative) {
    const auto kept = std::ranges::find(m_kept, relative, &Kept::relative);
    if (kept != m_kept.end()) {
        std::rotate(m_kept.begin(), kept, kept + 1);
        if (StillLinked(m_kept.front().directory.Get()))
            return m_kept.front().directory.Get();
        m_kept.erase(m_kept.begin());
    }
    FileDescriptor directory = OpenDirectoryBeneath(m_root, relative, true);
    if (!directory.IsOpen())
        return -1;
    if (m_kept.size() >= kKept)
        m_kept.pop_back();
    m_kept.insert(m_kept.begin(), Kept{relative, std::move(directory)});
    return m_kept.front().directory.Get();
}
