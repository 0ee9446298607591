// How the C library's allocator serves a process of many threads. A run has a thread per
// crawler, per page fetch and per download, and glibc gives each thread an arena of its own
// that keeps what the thread freed; with dozens of threads those arenas, not the live data,
// make most of the run's resident memory.
#pragma once

// Called once at the start of main, before any thread starts:
// - blocks of 64 KiB and more (page bodies, big answers) are mapped for themselves and given
//   back when freed, always: glibc otherwise raises this bound to the largest block freed so
//   far, and every arena then keeps such blocks;
// - the threads share at most kMaxHeapArenas arenas, however many processors there are, so
//   freed memory is reused across threads instead of kept in one arena per thread (a crawl
//   with 20 crawlers and 20 downloads ran as fast with 8 arenas as with 16, in 1.5 to 2 MB
//   less memory);
// - an arena gives back the free memory at its end once it passes kKeptFreeTopBytes: less
//   would hand back and fault in again the same pages page after page.
// Without glibc (or under a sanitizer's allocator) it changes nothing.
void ConfigureHeapForManyThreads();

inline constexpr int kMaxHeapArenas = 8;
inline constexpr int kOwnMappingBytes = 64 * 1024;
inline constexpr int kKeptFreeTopBytes = 256 * 1024;
