// Feeds arbitrary robots.txt files to its parser and asks about a few paths: it must neither
// crash nor ever disallow robots.txt itself. The input's first line, when there is one, is
// also asked about as a path, so the fuzzer can steer paths against the rules.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/RobotsRules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const RobotsRules rules = RobotsRules::Parse(text, "Harvester");
    if (!rules.Allows("/robots.txt"))
        std::abort();
    const std::string_view firstLine = text.substr(0, std::min<std::size_t>(text.find('\n'), 256));
    for (const std::string_view path :
         {std::string_view("/"), std::string_view("/a/b?c=d%2F"), firstLine})
        (void)rules.Allows(path);
    if (const auto delay = rules.CrawlDelayMs();
        delay && (*delay < 0 || *delay > RobotsRules::kLongestCrawlDelayMs))
        std::abort();
    (void)RobotsComparable(text.substr(0, 4096));
    return 0;
}
