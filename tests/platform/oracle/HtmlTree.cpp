#include "oracle/HtmlTree.h"

#include <gumbo.h>
#include <malloc.h>

#include <csetjmp>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace gumbo_oracle {

// Every block the parser allocates carries a link header, so the blocks still alive when the
// tree is dropped can be freed in a loop instead of through the parser's recursive destroy.
// The arena also counts the bytes it holds; when the parse passes its limits, the allocation
// that would pass them leaves the parser with a long jump back into the constructor. Only the
// parser's C frames are skipped by that jump (no destructor is due in them), and every block
// the parser had is still in the arena, which frees it.
struct HtmlTree::Arena {
    struct alignas(std::max_align_t) Header {
        Header* prev;
        Header* next;
    };
    Header head{&head, &head};
    ParseLimits limits;
    std::size_t held = 0;  // bytes of the blocks alive, as the allocator counts them
    Outcome abandoned = Outcome::Parsed;
    std::jmp_buf escape;

    ~Arena() {
        Header* block = head.next;
        while (block != &head) {
            Header* next = block->next;
            std::free(block);
            block = next;
        }
    }

    // The reason to give up before allocating size more bytes, or Parsed to go on.
    Outcome Verdict(std::size_t size) const {
        if (limits.stop != nullptr && limits.stop->load(std::memory_order_relaxed) != 0)
            return Outcome::Stopped;
        if (limits.maxBytes != 0 && held + size > limits.maxBytes)
            return Outcome::OverBudget;
        return Outcome::Parsed;
    }

    static void* Allocate(void* userdata, std::size_t size) {
        auto* arena = static_cast<Arena*>(userdata);
        const Outcome verdict = arena->Verdict(size);
        if (verdict != Outcome::Parsed) {
            arena->abandoned = verdict;
            std::longjmp(arena->escape, 1);
        }
        auto* block = static_cast<Header*>(std::malloc(sizeof(Header) + size));
        if (block == nullptr)
            std::abort();  // out of memory: nothing sensible is left to do
        arena->held += malloc_usable_size(block);
        block->prev = &arena->head;
        block->next = arena->head.next;
        arena->head.next->prev = block;
        arena->head.next = block;
        return block + 1;
    }

    static void Deallocate(void* userdata, void* pointer) {
        if (pointer == nullptr)
            return;
        auto* arena = static_cast<Arena*>(userdata);
        Header* block = static_cast<Header*>(pointer) - 1;
        block->prev->next = block->next;
        block->next->prev = block->prev;
        arena->held -= malloc_usable_size(block);
        std::free(block);
    }
};

HtmlTree::HtmlTree(std::string_view utf8, const ParseLimits& limits)
    : m_arena(std::make_unique<Arena>()) {
    m_arena->limits = limits;
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = &Arena::Allocate;
    options.deallocator = &Arena::Deallocate;
    options.userdata = m_arena.get();
    // Parse errors are not wanted; recording them costs time and memory on broken pages.
    options.max_errors = 0;
    if (setjmp(m_arena->escape) == 0) {
        m_output = gumbo_parse_with_options(&options, utf8.data(), utf8.size());
    } else {
        m_output = nullptr;
        m_outcome = m_arena->abandoned;
    }
}

// The output is not handed to gumbo_destroy_output (it recurses once per nesting level);
// the arena frees every block that is still allocated.
HtmlTree::~HtmlTree() = default;

const GumboInternalNode* HtmlTree::document() const {
    return m_output != nullptr ? m_output->document : nullptr;
}

}  // namespace gumbo_oracle
