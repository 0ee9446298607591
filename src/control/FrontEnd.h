// Everything project control shows goes through one front-end: the desktop program and
// the command line each implement it, tests use a recording probe.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "run/EngineEvents.h"

enum class MessageIcon { None, Information, Stop, Warning };

class FrontEnd : public EngineEvents {
  public:
    // "No project", "Project %s is running", ... (called on the control thread).
    virtual void SetCaption(const std::string& caption) = 0;
    // A modal message box with an OK button; returns when it is closed.
    virtual void ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon) = 0;
    // A question with Yes and No; true for Yes. A front-end without anyone to ask (the
    // command line, which was told what to do) answers Yes.
    virtual bool Confirm(std::string_view question, std::string_view caption);
    // Removes every row of the download list.
    virtual void ClearList() = 0;
    // The wait cursor for a long command; calls nest.
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;
};

// A front-end that shows nothing and answers every question as done: what control reports to
// until a program sets its own.
std::unique_ptr<FrontEnd> MakeSilentFrontEnd();
