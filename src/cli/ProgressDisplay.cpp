#include "cli/ProgressDisplay.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>

#include "run/RunStatus.h"

namespace {

constexpr int kMaxSlotLines = 12;

int TerminalWidth() {
    winsize size{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 20)
        return size.ws_col;
    return 80;
}

std::string Fit(const std::string& text, size_t width) {
    if (text.size() <= width)
        return text + std::string(width - text.size(), ' ');
    return "..." + text.substr(text.size() - (width - 3));
}

std::string SlotLine(const SlotTexts& texts, int width) {
    const int urlWidth = std::max(20, width - 46);
    return Fit(texts.url, urlWidth) + "  " + Fit(texts.status, 11) + "  " + texts.progress;
}

std::string CounterLine(const RunStatus& status) {
    return std::to_string(status.downloaded.load()) + " file(s)    " +
           std::to_string(status.queued.load()) + " link(s) in queue";
}

bool IsFinished(const SlotTexts& texts) {
    return texts.status == kStatusComplete || IsFailedStatus(texts.status);
}

}  // namespace

ProgressDisplay::ProgressDisplay(bool live, const RunStatus& status, const SlotTable& slots)
    : m_live(live), m_status(status), m_slots(slots) {}

void ProgressDisplay::SlotChanged(int slot) {
    if (slot < 0 || slot >= MAX_SLOTS)
        return;
    m_shown[slot] = true;
    // The copy is taken under the records' lock, so the notices of a slot are judged in
    // the order its texts changed: the scheduler's claim (the new URL beside the last
    // finish) and the new worker's first notice may come from two threads at once.
    const std::lock_guard lock(m_recordMutex);
    const SlotTexts texts = m_slots.texts[slot].Snapshot();
    if (!IsFinished(texts)) {
        m_underWay[slot] = texts.url;
        return;
    }
    // A slot notifies its finish more than once, and a slot claimed for the next file still
    // shows the last finish: only a download seen under way is noted, once.
    if (m_underWay[slot].empty() || m_underWay[slot] != texts.url)
        return;
    m_underWay[slot].clear();
    // "Complete" and "failed" take 10 columns; a failure with its reason is followed by two
    // blanks.
    std::string status = texts.status;
    status.resize(std::max<std::size_t>(status.size() + 2, 10), ' ');
    m_finished.push_back(status + texts.url);
}

void ProgressDisplay::Clear() {
    for (std::atomic<bool>& shown : m_shown)
        shown = false;
}

void ProgressDisplay::PrintLine(const std::string& line, bool toStdout) {
    const std::lock_guard lock(m_outputMutex);
    std::string text = EraseAndFinishedLocked();
    if (toStdout) {
        Write(stderr, text);
        Write(stdout, line + "\n");
    } else {
        Write(stderr, text + line + "\n");
    }
}

void ProgressDisplay::Refresh() {
    const std::vector<std::string> block = m_live ? BlockLines() : std::vector<std::string>{};
    const std::lock_guard lock(m_outputMutex);
    std::string text = EraseAndFinishedLocked();
    for (const std::string& line : block)
        text += line + "\n";
    m_blockLines = static_cast<int>(block.size());
    Write(stderr, text);
}

void ProgressDisplay::Finish() {
    const std::lock_guard lock(m_outputMutex);
    Write(stderr, EraseAndFinishedLocked());
}

std::string ProgressDisplay::EraseAndFinishedLocked() {
    std::string text;
    if (m_blockLines != 0)
        text = "\033[" + std::to_string(m_blockLines) + "A\033[J";
    m_blockLines = 0;
    std::deque<std::string> finished;
    {
        const std::lock_guard lock(m_recordMutex);
        finished.swap(m_finished);
    }
    for (const std::string& line : finished)
        text += line + "\n";
    return text;
}

void ProgressDisplay::Write(std::FILE* out, const std::string& text) {
    if (!text.empty())
        std::fwrite(text.data(), 1, text.size(), out);
    std::fflush(out);
}

std::vector<std::string> ProgressDisplay::BlockLines() const {
    const int width = TerminalWidth();
    std::vector<std::string> lines;
    int hidden = 0;
    for (int slot = 0; slot < MAX_SLOTS; ++slot) {
        if (!m_shown[slot])
            continue;
        const SlotTexts texts = m_slots.texts[slot].Snapshot();
        if (texts.url.empty() || IsFinished(texts))
            continue;
        if (static_cast<int>(lines.size()) < kMaxSlotLines) {
            lines.push_back(SlotLine(texts, width).substr(0, width - 1));
        } else {
            ++hidden;
        }
    }
    if (hidden > 0)
        lines.push_back("... and " + std::to_string(hidden) + " more");
    lines.push_back(CounterLine(m_status));
    return lines;
}
