#include "cli/TerminalFrontEnd.h"

#include <cstdio>

#include "control/Captions.h"

TerminalFrontEnd::TerminalFrontEnd(bool liveDisplay, const RunStatus& status,
                                   const SlotTable& slots)
    : m_display(liveDisplay, status, slots) {}

void TerminalFrontEnd::SetCaption(const std::string& caption) {
    m_display.PrintLine(caption);
}

void TerminalFrontEnd::ShowMessage(std::string_view text, std::string_view caption,
                                   MessageIcon icon) {
    std::string line = "fennwick-cli: ";
    if (caption != kAppName)
        line += std::string(caption) + ": ";
    m_display.PrintLine(line + std::string(text));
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
    m_display.Finish();
    m_display.PrintLine("         Accomplished!         ", true);
    return !stop.stop_requested();
}

void TerminalFrontEnd::PostDoneCaption(const std::string& title) {
    m_mailbox.Post([this, title] {
        if (m_onFinish)
            m_onFinish(title);
        else
            SetCaption(DoneCaption(title));
    });
}

void PrintError(const std::string& message) {
    std::fprintf(stderr, "fennwick-cli: %s\n", message.c_str());
}
