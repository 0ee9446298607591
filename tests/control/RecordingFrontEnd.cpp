/*
 * Stands in for a real front-end in the control tests and keeps a log of the calls it receives.
 * Control may call the overrides from other threads, so they append or count under m_mutex, and
 * the getters take the same lock and return copies. The waiting helpers poll on the calling thread
 * and deliver Qt events between checks. PostDoneCaption sets the flag that WaitForDone consumes
 * before it hands the finish back to run control.
 */
#include "RecordingFrontEnd.h"

#include <QCoreApplication>

#include <thread>

#include "control/Captions.h"
#include "control/RunControl.h"
#include "control/Workspace.h"

void PrintTo(const ShownMessage& message, std::ostream* out) {
    *out << "{\"" << message.text << "\", \"" << message.caption << "\", icon "
         << static_cast<int>(message.icon) << "}";
}

bool DeliverEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    // The condition is tested before the clock, so one that turns true during the last sleep still
    // counts, even past the deadline.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool WaitForStopToEnd(const Workspace& workspace) {
    return DeliverEventsUntil([&] { return !ControlBusy(workspace); });
}

RecordingFrontEnd::RecordingFrontEnd(Workspace& workspace) : m_workspace(workspace) {
    m_workspace.SetFrontEnd(this);
}

// The workspace must still exist here, so a fixture declares the probe after whatever owns the
// workspace.
RecordingFrontEnd::~RecordingFrontEnd() {
    m_workspace.SetFrontEnd(nullptr);
}

void RecordingFrontEnd::SetCaption(const std::string& caption) {
    const std::lock_guard lock(m_mutex);
    m_captions.push_back(caption);
}

void RecordingFrontEnd::ShowMessage(std::string_view text, std::string_view caption,
                                    MessageIcon icon) {
    const std::lock_guard lock(m_mutex);
    m_messages.push_back({std::string(text), std::string(caption), icon});
}

bool RecordingFrontEnd::Confirm(std::string_view question, std::string_view) {
    const std::lock_guard lock(m_mutex);
    m_questions.emplace_back(question);
    return m_answer;
}

std::vector<std::string> RecordingFrontEnd::Questions() const {
    const std::lock_guard lock(m_mutex);
    return m_questions;
}

void RecordingFrontEnd::AnswerQuestions(bool yes) {
    const std::lock_guard lock(m_mutex);
    m_answer = yes;
}

void RecordingFrontEnd::ClearList() {
    const std::lock_guard lock(m_mutex);
    ++m_clears;
}

void RecordingFrontEnd::BeginWaitCursor() {
    const std::lock_guard lock(m_mutex);
    ++m_waitDepth;
}

void RecordingFrontEnd::EndWaitCursor() {
    // An unmatched call takes the depth below 0, so a test that expects 0 notices a missing end as
    // well as a surplus one.
    const std::lock_guard lock(m_mutex);
    --m_waitDepth;
}

void RecordingFrontEnd::PostSlotChanged(int) {}

// Counts as a clear, so ClearCount covers both calls. ClearList takes the lock itself, and m_mutex
// is not recursive, so it must not be held here.
void RecordingFrontEnd::PostProjectDone(int) {
    ClearList();
}

bool RecordingFrontEnd::ShowAccomplished(std::stop_token stop) {
    if (stop.stop_requested())
        return false;
    const std::lock_guard lock(m_mutex);
    ++m_accomplished;
    return true;
}

void RecordingFrontEnd::PostDoneCaption(const std::string& title) {
    // Caption and flag change under one lock, so a waiter that sees m_done also finds the caption.
    const std::lock_guard lock(m_mutex);
    m_captions.push_back(DoneCaption(title));
    m_done = true;
}

std::vector<std::string> RecordingFrontEnd::Captions() const {
    const std::lock_guard lock(m_mutex);
    return m_captions;
}

std::string RecordingFrontEnd::LastCaption() const {
    const std::lock_guard lock(m_mutex);
    return m_captions.empty() ? std::string() : m_captions.back();
}

std::vector<ShownMessage> RecordingFrontEnd::Messages() const {
    const std::lock_guard lock(m_mutex);
    return m_messages;
}

int RecordingFrontEnd::ClearCount() const {
    const std::lock_guard lock(m_mutex);
    return m_clears;
}

int RecordingFrontEnd::WaitCursorDepth() const {
    const std::lock_guard lock(m_mutex);
    return m_waitDepth;
}

int RecordingFrontEnd::AccomplishedCount() const {
    const std::lock_guard lock(m_mutex);
    return m_accomplished;
}

bool RecordingFrontEnd::WaitForDone(std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        {
            // The lock ends with this block: events delivered below can call the overrides on this
            // same thread, which would deadlock on a held m_mutex.
            const std::lock_guard lock(m_mutex);
            if (m_done)
                break;
        }
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    {
        const std::lock_guard lock(m_mutex);
        if (!m_done)
            return false;
        // Consumed here, so that a later run needs its own done caption to satisfy the next wait.
        m_done = false;
    }
    // What a front-end does with a finished project on its control thread.
    ProjectFinished(m_workspace);
    // This second wait has its own default of 30 seconds, on top of timeout.
    return DeliverEventsUntil([this] { return !m_workspace.runLock.Held(); });
}
