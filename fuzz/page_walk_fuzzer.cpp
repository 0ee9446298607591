// Feeds arbitrary pages to the page walk. An input is "base URL\nContent-Type\nbody"; with
// fewer lines the whole input is the body of a page at a fixed address.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/HtmlDocument.h"
#include "platform/Url.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string_view base = "http://fuzz.test/dir/page.htm";
    std::string_view contentType = "text/html";
    const std::size_t first = input.find('\n');
    const std::size_t second =
        first == std::string_view::npos ? first : input.find('\n', first + 1);
    if (second != std::string_view::npos) {
        base = input.substr(0, first);
        contentType = input.substr(first + 1, second - first - 1);
        input.remove_prefix(second + 1);
    }
    const WalkedPage page = WalkPage(input, contentType, base);
    for (const PageElement& element : page.elements) {
        // Every reported URL is absolute and a path name is never longer than its URL.
        if (element.url.empty() || element.pathname.size() > element.url.size())
            __builtin_trap();
        (void)SchemeOf(element.url);
    }
    return 0;
}
