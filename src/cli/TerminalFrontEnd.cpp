/*
 * Routes what project control reports during a run to the progress display, which does the
 * printing. Most calls pass straight through, but the done caption is posted to a mailbox, so that
 * the finish is handled on the main thread. PrintError writes to standard error without the
 * display and needs no front-end object.
 */
#include "cli/TerminalFrontEnd.h"

#include <cstdio>
#include <optional>
#include <string>

#include "control/Captions.h"
#include "control/FinishSummary.h"

namespace {

// The finish message's first line without the blanks that centre it in the desktop's box.
std::string AccomplishedLine() {
    const std::string message = FinishMessage(std::nullopt);
    const size_t first = message.find_first_not_of(' ');
    const size_t last = message.find_last_not_of(' ');
    // For "  Done! " first is 2 and last is 6, so 5 characters are kept; a line of blanks has no
    // first and is returned whole.
    return first == std::string::npos ? message : message.substr(first, last - first + 1);
}

}  // namespace

TerminalFrontEnd::TerminalFrontEnd(bool liveDisplay, std::FILE* log, const RunStatus& status,
                                   const SlotTable& slots)
    : m_display(liveDisplay, log, status, slots) {}

void TerminalFrontEnd::SetCaption(const std::string& caption) {
    m_display.PrintLine(caption);
}

void TerminalFrontEnd::ShowMessage(std::string_view text, std::string_view caption,
                                   MessageIcon icon) {
    std::string line = "fennwick-cli: ";
    // The program's own name as caption would repeat the prefix, so only another caption is added:
    // "Error" gives "fennwick-cli: Error: " and the text.
    if (caption != kAppName)
        line += std::string(caption) + ": ";
    m_display.PrintLine(line + std::string(text), LineKind::Error);
}

void TerminalFrontEnd::ClearList() {
    m_display.Clear();
}

void TerminalFrontEnd::PostSlotChanged(int slot) {
    m_display.SlotChanged(slot);
}

void TerminalFrontEnd::PostProjectDone(int maxDownloads) {
    m_display.Clear();
}

bool TerminalFrontEnd::ShowAccomplished(std::stop_token stop) {
    if (stop.stop_requested())
        return false;
    m_display.PrintLine(AccomplishedLine(), LineKind::Result);
    // Asked again because a stop may arrive while the line is printed; the caller then gets false
    // although the line is out.
    return !stop.stop_requested();
}

void TerminalFrontEnd::PostDoneCaption(const std::string& title) {
    // The finish handler prints the counts, which follow "Accomplished!"; the caption ends
    // the log.
    m_mailbox.Post([this, title] {
        // The title was captured by value, because the caller's string may be gone when this runs.
        if (m_onFinish)
            m_onFinish(title);
        else
            SetCaption(DoneCaption(title));
    });
}

void PrintError(const std::string& message) {
    std::fprintf(stderr, "fennwick-cli: %s\n", message.c_str());
}
