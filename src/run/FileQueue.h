// The file table as one run sees it: the scheduler's scan position and the ID of the file
// row the crawlers inserted last.
#pragma once

#include <atomic>

struct FileQueue {
    std::atomic<int> scanPosition{0};  // the scheduler's scan position (file row index)
    std::atomic<int> lastFileID{0};    // ID of the file row inserted last
};
