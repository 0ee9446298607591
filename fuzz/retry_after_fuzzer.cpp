// Feeds arbitrary Retry-After values to its parser: it must neither crash nor ask for a wait
// beyond the cap of a "slow down" answer.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/RetryAfter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view value(reinterpret_cast<const char*>(data), size);
    const auto now = std::chrono::system_clock::time_point{} + std::chrono::hours{24 * 365 * 50};
    if (const auto delay = RetryAfterDelay(value, now); delay && delay->count() < 0)
        std::abort();
    if (const auto wait = SlowDownWait(429, value, now); wait && *wait > kLongestServerWait)
        std::abort();
    return 0;
}
