// A front-end probe for the control tests: records what control shows, from any thread,
// and lets a test wait for the finish of a run.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "control/FrontEnd.h"

class Workspace;

struct ShownMessage {
    std::string text;
    std::string caption;
    MessageIcon icon;
    bool operator==(const ShownMessage&) const = default;
};

// For test failure output.
void PrintTo(const ShownMessage& message, std::ostream* out);

// Delivers the control thread's events until done() holds (true) or the time runs out.
bool DeliverEventsUntil(const std::function<bool()>& done,
                        std::chrono::milliseconds timeout = std::chrono::seconds(30));
// Delivers the control thread's events until no stop of workspace is under way any more.
bool WaitForStopToEnd(const Workspace& workspace);

class RecordingFrontEnd final : public FrontEnd {
  public:
    explicit RecordingFrontEnd(Workspace& workspace);  // registers itself there
    ~RecordingFrontEnd() override;                     // unregisters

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

    std::vector<std::string> Captions() const;
    std::string LastCaption() const;
    std::vector<ShownMessage> Messages() const;
    // The questions asked, and the answer every further one gets (Yes at first).
    std::vector<std::string> Questions() const;
    void AnswerQuestions(bool yes);
    int ClearCount() const;
    int WaitCursorDepth() const;
    int AccomplishedCount() const;
    // Delivers the control thread's events until the done caption came (true) or timeout;
    // then hands the finish to run control (ProjectFinished) as a front-end does, and
    // delivers events until run control has let the run go (its lock released).
    bool WaitForDone(std::chrono::milliseconds timeout = std::chrono::seconds(30));

  private:
    Workspace& m_workspace;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_captions;
    std::vector<ShownMessage> m_messages;
    std::vector<std::string> m_questions;
    bool m_answer = true;
    int m_clears = 0;
    int m_waitDepth = 0;
    int m_accomplished = 0;
    bool m_done = false;
};
