// fennwick-cli's front-end: the captions in the run's log, messages on standard error,
// "Accomplished!" on standard output (all through the progress display), and the finish
// handed to the main thread.
#pragma once

#include <cstdio>
#include <functional>

#include "cli/ProgressDisplay.h"
#include "control/FrontEnd.h"
#include "platform/ThreadMailbox.h"

class TerminalFrontEnd final : public FrontEnd {
  public:
    // The progress display's streams (ProgressDisplay.h) and what it shows: status and slots,
    // run control's.
    TerminalFrontEnd(bool liveDisplay, std::FILE* log, const RunStatus& status,
                     const SlotTable& slots);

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
