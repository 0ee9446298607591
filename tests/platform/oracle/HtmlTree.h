// An HTML5 document tree parsed by gumbo. The tree's memory is tracked by the tree itself and
// released in one pass, so even a page nested millions of levels deep is freed without
// recursion. The parse can be bounded: it gives up once the tree would hold more than a
// number of bytes, or as soon as a stop flag is raised.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string_view>

struct GumboInternalNode;
struct GumboInternalOutput;

namespace gumbo_oracle {

struct ParseLimits {
    std::size_t maxBytes = 0;                // 0: no limit
    const std::atomic<int>* stop = nullptr;  // nonzero: give up now
};

class HtmlTree {
  public:
    enum class Outcome { Parsed, OverBudget, Stopped };

    // Parses UTF-8 text (any bytes are accepted; the parser replaces invalid ones).
    explicit HtmlTree(std::string_view utf8, const ParseLimits& limits = {});
    ~HtmlTree();
    HtmlTree(const HtmlTree&) = delete;
    HtmlTree& operator=(const HtmlTree&) = delete;

    Outcome outcome() const { return m_outcome; }
    // The document node; null when the parse gave up.
    const GumboInternalNode* document() const;

    struct Arena;

  private:
    std::unique_ptr<Arena> m_arena;
    GumboInternalOutput* m_output = nullptr;
    Outcome m_outcome = Outcome::Parsed;
};

}  // namespace gumbo_oracle
