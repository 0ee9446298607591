#include "cli/ProgressDisplay.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "cli/LineFit.h"
#include "run/RunStatus.h"

namespace {

constexpr int kMaxSlotLines = 12;
constexpr int kDefaultWidth = 80;

int ColumnsVariable() {
    const char* text = std::getenv("COLUMNS");
    if (text == nullptr)
        return kDefaultWidth;
    int columns = 0;
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, columns);
    return error == std::errc() && stop == end && columns > 0 ? columns : kDefaultWidth;
}

std::string CounterLine(const RunStatus& status) {
    return std::to_string(status.downloaded.load()) + " file(s)    " +
           std::to_string(status.queued.load()) + " link(s) in queue";
}

bool IsFinished(const SlotTexts& texts) {
    return texts.status == kStatusComplete || IsFailedStatus(texts.status);
}

}  // namespace

ProgressDisplay::ProgressDisplay(bool live, std::FILE* log, const RunStatus& status,
                                 const SlotTable& slots)
    : m_live(live),
      m_log(log),
      m_fallbackWidth(ColumnsVariable()),
      m_status(status),
      m_slots(slots) {}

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

void ProgressDisplay::PrintLine(const std::string& line, LineKind kind) {
    std::FILE* const out = kind == LineKind::Log     ? m_log
                           : kind == LineKind::Error ? stderr
                                                     : stdout;
    const std::lock_guard lock(m_outputMutex);
    Output output;
    EraseAndFinishedLocked(output);
    output.Add(out, line + "\n");
    output.Write();
}

void ProgressDisplay::Refresh() {
    const int width = TerminalWidth();
    const std::vector<std::string> block = m_live ? BlockLines(width) : std::vector<std::string>{};
    const std::lock_guard lock(m_outputMutex);
    Output output;
    EraseAndFinishedLocked(output);
    std::string text;
    for (const std::string& line : block) {
        text += line + "\n";
        m_blockRows += RowsOf(line, width);
    }
    output.Add(stderr, std::move(text));
    output.Write();
}

void ProgressDisplay::Finish() {
    const std::lock_guard lock(m_outputMutex);
    Output output;
    EraseAndFinishedLocked(output);
    output.Write();
}

// The cursor goes back to the first column first: the terminal may have echoed "^C" after
// the block, and an erase from there would leave the first columns of the block's top row.
void ProgressDisplay::EraseAndFinishedLocked(Output& output) {
    if (m_blockRows != 0)
        output.Add(stderr, "\r\033[" + std::to_string(m_blockRows) + "A\033[J");
    m_blockRows = 0;
    std::deque<std::string> finished;
    {
        const std::lock_guard lock(m_recordMutex);
        finished.swap(m_finished);
    }
    std::string text;
    for (const std::string& line : finished)
        text += line + "\n";
    output.Add(m_log, std::move(text));
}

void ProgressDisplay::Output::Add(std::FILE* out, std::string text) {
    if (text.empty())
        return;
    if (!m_pieces.empty() && m_pieces.back().first == out) {
        m_pieces.back().second += text;
    } else {
        m_pieces.emplace_back(out, std::move(text));
    }
}

void ProgressDisplay::Output::Write() const {
    for (const auto& [out, text] : m_pieces) {
        std::fwrite(text.data(), 1, text.size(), out);
        std::fflush(out);
    }
}

int ProgressDisplay::TerminalWidth() const {
    winsize size{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return m_fallbackWidth;
}

std::vector<std::string> ProgressDisplay::BlockLines(int width) const {
    std::vector<SlotTexts> running;
    int hidden = 0;
    for (int slot = 0; slot < MAX_SLOTS; ++slot) {
        if (!m_shown[slot])
            continue;
        SlotTexts texts = m_slots.texts[slot].Snapshot();
        if (texts.url.empty() || IsFinished(texts))
            continue;
        if (static_cast<int>(running.size()) < kMaxSlotLines) {
            running.push_back(std::move(texts));
        } else {
            ++hidden;
        }
    }
    std::size_t progressColumns = 0;
    for (const SlotTexts& texts : running)
        progressColumns = std::max(progressColumns, Columns(texts.progress));
    std::vector<std::string> lines;
    for (const SlotTexts& texts : running)
        lines.push_back(SlotLine(texts, width, progressColumns));
    if (hidden > 0)
        lines.push_back("... and " + std::to_string(hidden) + " more");
    lines.push_back(CounterLine(m_status));
    return lines;
}
