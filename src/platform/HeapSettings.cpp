#include "platform/HeapSettings.h"

#include <cstdlib>  // defines __GLIBC__ with glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void ConfigureHeapForManyThreads() {
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, kMaxHeapArenas);
    // Setting the bound also ends glibc's raising of it, and of the trim threshold with it.
    mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
    mallopt(M_TRIM_THRESHOLD, kKeptFreeTopBytes);
#endif
}
