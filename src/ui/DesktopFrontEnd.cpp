/*
 * Hands calls on to the attached window in two ways. The direct ones touch widgets at once and
 * read the window pointer without the lock, so they belong on the window's thread. The Post
 * methods and ShowAccomplished can come from other threads: they check the pointer under the lock
 * and leave the work to the window's event loop. Without a window, notices are dropped.
 */
#include "ui/DesktopFrontEnd.h"

#include <QApplication>
#include <QMetaObject>

#include <memory>

#include "ui/AccomplishedRequest.h"
#include "ui/DownloadListView.h"
#include "ui/FrontEndWindow.h"
#include "ui/UiHooks.h"

DesktopFrontEnd& DesktopFrontEnd::Instance() {
    // Built on the first call, even when several threads make it at once.
    static DesktopFrontEnd instance;
    return instance;
}

// Attaching null waits for a post that holds the lock, so a window must be detached before it is
// destroyed.
void DesktopFrontEnd::Attach(FrontEndWindow* window) {
    const std::lock_guard lock(m_mutex);
    m_window = window;
}

void DesktopFrontEnd::SetCaption(const std::string& caption) {
    if (m_window != nullptr)
        m_window->Widget()->setWindowTitle(QString::fromStdString(caption));
}

void DesktopFrontEnd::ShowMessage(std::string_view text, std::string_view caption,
                                  MessageIcon icon) {
    // The sizes are passed because a string_view need not end in a null.
    ShowMessageBox(m_window != nullptr ? m_window->Widget() : nullptr,
                   QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                   QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())), icon);
}

bool DesktopFrontEnd::Confirm(std::string_view question, std::string_view caption) {
    // Over the dialog that asked (the managing dialog), else over the main window.
    QWidget* parent = QApplication::activeModalWidget();
    if (parent == nullptr && m_window != nullptr)
        parent = m_window->Widget();
    return AskQuestion(parent,
                       QString::fromUtf8(question.data(), static_cast<qsizetype>(question.size())),
                       QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
}

void DesktopFrontEnd::ClearList() {
    if (m_window != nullptr)
        m_window->View()->ClearRows();
}

void DesktopFrontEnd::BeginWaitCursor() {
    // Qt keeps override cursors on a stack, so each call needs its own EndWaitCursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void DesktopFrontEnd::EndWaitCursor() {
    QApplication::restoreOverrideCursor();
}

void DesktopFrontEnd::PostSlotChanged(int slot) {
    // Held across the post, so the window cannot be detached between the check and the call.
    const std::lock_guard lock(m_mutex);
    if (m_window != nullptr)
        m_window->View()->PostSlotChanged(slot);
}

void DesktopFrontEnd::PostProjectDone(int) {
    const std::lock_guard lock(m_mutex);
    if (m_window != nullptr)
        m_window->View()->PostProjectDone();
}

// Blocks until the box is answered (true) or a stop is requested (false); without a window it
// returns true at once. It must not be called on the window's thread, which has to stay free to
// show the box and answer.
bool DesktopFrontEnd::ShowAccomplished(std::stop_token stop) {
    // Shared because the queued call may run after a stop has already ended this method; its copy
    // keeps the request alive.
    const auto request = std::make_shared<AccomplishedRequest>();
    {
        // Released before the wait, or Attach and other threads' posts would block for as long as
        // the box is open.
        const std::lock_guard lock(m_mutex);
        if (m_window == nullptr)
            return true;
        FrontEndWindow* window = m_window;
        QMetaObject::invokeMethod(
            window->Widget(), [window, request] { window->ShowAccomplished(request); },
            Qt::QueuedConnection);
    }
    if (request->Wait(stop))
        return true;
    // The pointer is read again, since the window may have been detached during the wait.
    const std::lock_guard lock(m_mutex);
    if (m_window != nullptr) {
        FrontEndWindow* window = m_window;
        QMetaObject::invokeMethod(
            window->Widget(), [window] { window->CloseAccomplished(); }, Qt::QueuedConnection);
    }
    return false;
}

void DesktopFrontEnd::PostDoneCaption(const std::string& title) {
    const std::lock_guard lock(m_mutex);
    if (m_window == nullptr)
        return;
    FrontEndWindow* window = m_window;
    // The queued call holds its own copy, as title may be gone by the time it runs.
    const QString project = QString::fromStdString(title);
    QMetaObject::invokeMethod(
        window->Widget(), [window, project] { window->OnProjectDoneCaption(project); },
        Qt::QueuedConnection);
}
