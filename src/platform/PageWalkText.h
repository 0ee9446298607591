// The page text as a browser renders it for innerText: runs of white space become one blank,
// block boundaries become line breaks.
#pragma once

#include <string>
#include <string_view>
#include <utility>

class PageWalkText {
  public:
    void Append(std::string_view text) {
        for (const char c : text) {
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
                m_pendingSpace = true;
                continue;
            }
            if (m_pendingSpace && !m_text.empty() && m_text.back() != '\n')
                m_text += ' ';
            m_pendingSpace = false;
            m_text += c;
        }
    }
    void Break() {
        if (!m_text.empty() && m_text.back() != '\n')
            m_text += '\n';
        m_pendingSpace = false;
    }
    std::size_t size() const { return m_text.size(); }
    // Drops what was appended after size() gave mark.
    void Truncate(std::size_t mark) {
        m_text.resize(mark);
        m_pendingSpace = false;
    }
    std::string Take() {
        while (!m_text.empty() && m_text.back() == '\n')
            m_text.pop_back();
        return std::move(m_text);
    }

  private:
    std::string m_text;
    bool m_pendingSpace = false;
};
