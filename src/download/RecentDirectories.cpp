/*
 * Keeps an ordered list of open directories and hands out their descriptors, which the list goes
 * on owning. Open moves a hit to the front, so the last entry is the least recently used and the
 * one to give way. The round counter decides whether a hit must be compared with its path again.
 */
#include "download/RecentDirectories.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

namespace {

// True while the kept directory is still the one at its path: neither removed nor moved away
// (a directory put in its place, or a link, is another one).
bool StillThere(int directory, const std::string& path) {
    // Device and inode numbers together identify a directory, so another one under the same name
    // does not match.
    struct stat kept {};
    struct stat named {};
    return ::fstat(directory, &kept) == 0 && kept.st_nlink > 0 &&
           ::fstatat(AT_FDCWD, path.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           named.st_dev == kept.st_dev && named.st_ino == kept.st_ino;
}

}  // namespace

int RecentDirectories::Open(const std::string& relative) {
    const bool inRound = m_rounds > 0;
    const auto kept = std::ranges::find(m_kept, relative, &Kept::relative);
    if (kept != m_kept.end()) {
        std::rotate(m_kept.begin(), kept, kept + 1);
        Kept& front = m_kept.front();
        if (inRound && front.checkedInRound)
            return front.directory.Get();
        if (StillThere(front.directory.Get(), m_root + "/" + relative)) {
            // Outside a round this stores false, so the next use checks again.
            front.checkedInRound = inRound;
            return front.directory.Get();
        }
        // The stale entry is dropped first, and the code below then opens the path as if it had
        // never been kept.
        m_kept.erase(m_kept.begin());
    }
    FileDescriptor directory = OpenDirectoryBeneath(m_root, relative, true);
    if (!directory.IsOpen())
        return -1;
    if (m_kept.size() >= kKept)
        m_kept.pop_back();
    m_kept.insert(m_kept.begin(), Kept{relative, std::move(directory), inRound});
    return m_kept.front().directory.Get();
}

// Only the outermost round clears the marks; a nested one goes on using the checks already made.
void RecentDirectories::BeginRound() {
    if (m_rounds++ > 0)
        return;
    for (Kept& kept : m_kept)
        kept.checkedInRound = false;
}

void RecentDirectories::EndRound() {
    if (m_rounds > 0)
        --m_rounds;
}
