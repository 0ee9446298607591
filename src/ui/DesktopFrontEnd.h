// The desktop program's front-end: what project control and the download engine show goes
// to the main window. The object lives for the whole process, so a download thread that
// still posts a notice after the window has gone reaches nothing instead of freed memory.
#pragma once

#include <mutex>

#include "control/FrontEnd.h"

class FrontEndWindow;

class DesktopFrontEnd final : public FrontEnd {
  public:
    static DesktopFrontEnd& Instance();

    // The window that receives everything from now on (null: nobody).
    void Attach(FrontEndWindow* window);

    void SetCaption(const std::string& caption) override;
    void ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon) override;
    bool Confirm(std::string_view question, std::string_view caption) override;
    void ClearList() override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;

    void PostSlotChanged(int slot) override;
    void PostProjectDone(int maxDownloads) override;
    bool ShowAccomplished(std::stop_token stop) override;
    void PostDoneCaption(const std::string& title) override;

  private:
    DesktopFrontEnd() = default;

    std::mutex m_mutex;  // guards m_window against threads posting while the window goes
    FrontEndWindow* m_window = nullptr;
};
