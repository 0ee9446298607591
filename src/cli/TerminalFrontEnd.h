// fennwick-cli's front-end: messages and captions on standard error, the progress display,
// "Accomplished!" on standard output, and the finish handed to the main thread.
#pragma once

#include <functional>

#include "cli/ProgressDisplay.h"
#include "control/FrontEnd.h"
#include "platform/ThreadMailbox.h"

class TerminalFrontEnd final : public FrontEnd {
  public:
    // status and slots (run control's) are what the progress display shows.
    TerminalFrontEnd(bool liveDisplay, const RunStatus& status, const SlotTable& slots);

    // Called on the main thread with the finished project's title, instead of setting its
    // done caption here: the handler sets it.
    void SetFinishHandler(std::function<void(const std::string&)> handler) {
        m_onFinish = std::move(handler);
    }
    ProgressDisplay& display() { return m_display; }

    void SetCaption(const std::string& caption) override;
    void ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon) override;
    void ClearList() override;
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}

    void PostSlotChanged(int slot) override;
    void PostProjectDone(int maxDownloads) override;
    bool ShowAccomplished(std::stop_token stop) override;
    void PostDoneCaption(const std::string& title) override;

  private:
    ProgressDisplay m_display;
    std::function<void(const std::string&)> m_onFinish;
    ThreadMailbox m_mailbox;  // on the main thread: the done caption goes there
};

// The line every message of the program starts with.
void PrintError(const std::string& message);
