#include "platform/HeapSettings.h"

#include <algorithm>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void ConfigureHeapForManyThreads() {
#if defined(__GLIBC__)
    const int processors = static_cast<int>(std::thread::hardware_concurrency());
    mallopt(M_ARENA_MAX, std::max(kMaxHeapArenas, processors));
    // Setting the bound also ends glibc's raising of it, and of the trim threshold with it.
    mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
    mallopt(M_TRIM_THRESHOLD, kKeptFreeTopBytes);
#endif
}
