// The directories below the download directory that the latest claims reached, a few of
// them kept open (the most recent first), so that the files of one directory do not open
// every level of its path again. A kept directory that was removed or moved away meanwhile is
// opened, and made, again, as on its first use.
#pragma once

#include <string>
#include <vector>

#include "download/BeneathDirectory.h"

class RecentDirectories {
  public:
    explicit RecentDirectories(std::string root) : m_root(std::move(root)) {}

    // The directory root/relative as OpenDirectoryBeneath makes and opens it; -1 when it
    // cannot be reached (errno telling why). Valid until the next call.
    int Open(const std::string& relative);

    // Between these, a kept directory is checked against its path at its first use only, not
    // at every one: a directory removed or moved away meanwhile is noticed in the next round.
    // Rounds may nest; outside any, every use checks.
    void BeginRound();
    void EndRound();

  private:
    struct Kept {
        std::string relative;
        FileDescriptor directory;
        bool checkedInRound = false;
    };

    // Few enough to cost no noticeable share of the process's descriptors.
    static constexpr std::size_t kKept = 32;

    const std::string m_root;
    std::vector<Kept> m_kept;  // the most recently used first
    int m_rounds = 0;          // rounds begun and not ended
};
