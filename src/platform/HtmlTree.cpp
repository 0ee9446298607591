#include "platform/HtmlTree.h"

#include <gumbo.h>

#include <cstddef>
#include <cstdlib>
#include <new>

// Every block the parser allocates carries a link header, so the blocks still alive when the
// tree is dropped can be freed in a loop instead of through the parser's recursive destroy.
struct HtmlTree::Arena {
    struct alignas(std::max_align_t) Header {
        Header* prev;
        Header* next;
    };
    Header head{&head, &head};

    ~Arena() {
        Header* block = head.next;
        while (block != &head) {
            Header* next = block->next;
            std::free(block);
            block = next;
        }
    }

    static void* Allocate(void* userdata, std::size_t size) {
        auto* arena = static_cast<Arena*>(userdata);
        auto* block = static_cast<Header*>(std::malloc(sizeof(Header) + size));
        if (block == nullptr)
            std::abort();  // out of memory: nothing sensible is left to do
        block->prev = &arena->head;
        block->next = arena->head.next;
        arena->head.next->prev = block;
        arena->head.next = block;
        return block + 1;
    }

    static void Deallocate(void*, void* pointer) {
        if (pointer == nullptr)
            return;
        Header* block = static_cast<Header*>(pointer) - 1;
        block->prev->next = block->next;
        block->next->prev = block->prev;
        std::free(block);
    }
};

HtmlTree::HtmlTree(std::string_view utf8) : m_arena(std::make_unique<Arena>()) {
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = &Arena::Allocate;
    options.deallocator = &Arena::Deallocate;
    options.userdata = m_arena.get();
    // Parse errors are not wanted; recording them costs time and memory on broken pages.
    options.max_errors = 0;
    m_pOutput = gumbo_parse_with_options(&options, utf8.data(), utf8.size());
}

// The output is not handed to gumbo_destroy_output (it recurses once per nesting level);
// the arena frees every block that is still allocated.
HtmlTree::~HtmlTree() = default;

const GumboInternalNode* HtmlTree::document() const {
    return m_pOutput != nullptr ? m_pOutput->document : nullptr;
}
