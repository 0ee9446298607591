// An HTML5 document tree parsed by gumbo. The tree's memory is tracked by the tree itself and
// released in one pass, so even a page nested millions of levels deep is freed without
// recursion.
#pragma once

#include <memory>
#include <string_view>

struct GumboInternalNode;
struct GumboInternalOutput;

class HtmlTree {
  public:
    // Parses UTF-8 text (any bytes are accepted; the parser replaces invalid ones).
    explicit HtmlTree(std::string_view utf8);
    ~HtmlTree();
    HtmlTree(const HtmlTree&) = delete;
    HtmlTree& operator=(const HtmlTree&) = delete;

    // The document node; null only when the parser gave up.
    const GumboInternalNode* document() const;

    struct Arena;

  private:
    std::unique_ptr<Arena> m_arena;
    GumboInternalOutput* m_pOutput = nullptr;
};
