// The allocator settings of a run's process: big blocks stay mappings of their own however
// big a block freed before them was, and many threads share a bounded number of arenas.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <barrier>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/HeapSettings.h"

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kGlibcAllocator = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kGlibcAllocator = false;
#else
constexpr bool kGlibcAllocator = true;
#endif
#else
constexpr bool kGlibcAllocator = true;
#endif

struct FreeBlock {
    void operator()(void* block) const { std::free(block); }
};
using Block = std::unique_ptr<void, FreeBlock>;

// The block, written through so that it is really there.
Block Allocate(std::size_t bytes) {
    Block block(std::malloc(bytes));
    static_cast<volatile char*>(block.get())[bytes - 1] = 1;
    return block;
}

bool IsOwnMapping(std::size_t bytes) {
    const std::size_t before = mallinfo2().hblks;
    const Block block = Allocate(bytes);
    return mallinfo2().hblks > before;
}

// The arenas of the process: malloc_info lists one <heap> element for each.
int ArenaCount() {
    char* text = nullptr;
    std::size_t size = 0;
    FILE* stream = open_memstream(&text, &size);
    malloc_info(0, stream);
    std::fclose(stream);
    const std::string info(text, size);
    std::free(text);
    int count = 0;
    for (std::size_t at = info.find("<heap nr="); at != std::string::npos;
         at = info.find("<heap nr=", at + 1))
        ++count;
    return count;
}

class HeapSettings : public testing::Test {
  protected:
    void SetUp() override {
        if (!kGlibcAllocator)
            GTEST_SKIP() << "a sanitizer's allocator serves this build";
        ConfigureHeapForManyThreads();
    }
};

TEST_F(HeapSettings, BigBlocksStayMappingsAfterABiggerOneWasFreed) {
    // glibc's own rule would now serve every block below 8 MiB from an arena. (A block of
    // the bound itself may still come from an arena's free space: the bound only keeps big
    // blocks from making an arena grow.)
    Allocate(8 * 1024 * 1024).reset();
    const struct {
        std::size_t bytes;
        bool mapped;
    } cases[] = {
        {kOwnMappingBytes / 2, false},
        {300 * 1024, true},
        {4 * 1024 * 1024, true},
    };
    for (const auto& sample : cases)
        EXPECT_EQ(IsOwnMapping(sample.bytes), sample.mapped) << sample.bytes << " bytes";
}

TEST_F(HeapSettings, ManyThreadsShareBoundedArenas) {
    const int limit = kMaxHeapArenas;
    const int before = ArenaCount();
    constexpr int kThreads = 48;
    std::barrier allAllocated(kThreads + 1);
    std::barrier counted(kThreads + 1);
    std::vector<std::jthread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&] {
            const Block block = Allocate(1024);  // the thread's first block picks its arena
            allAllocated.arrive_and_wait();
            counted.arrive_and_wait();
        });
    }
    allAllocated.arrive_and_wait();
    const int during = ArenaCount();
    counted.arrive_and_wait();
    EXPECT_LE(during, std::max(limit, before));
}

}  // namespace
