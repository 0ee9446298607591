#include "ui/DesktopFrontEnd.h"

#include <QApplication>
#include <QMetaObject>

#include <memory>

#include "ui/AccomplishedRequest.h"
#include "ui/DownloadListView.h"
#include "ui/MainWindow.h"
#include "ui/UiHooks.h"

DesktopFrontEnd& DesktopFrontEnd::Instance() {
    static DesktopFrontEnd instance;
    return instance;
}

void DesktopFrontEnd::Attach(MainWindow* frame) {
    const std::lock_guard lock(m_mutex);
    m_frame = frame;
}

void DesktopFrontEnd::SetCaption(const std::string& caption) {
    if (m_frame != nullptr)
        m_frame->setWindowTitle(QString::fromStdString(caption));
}

void DesktopFrontEnd::ShowMessage(std::string_view text, std::string_view caption,
                                  MessageIcon icon) {
    ShowMessageBox(m_frame, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                   QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())), icon);
}

void DesktopFrontEnd::ClearList() {
    if (m_frame != nullptr)
        m_frame->View()->ClearRows();
}

void DesktopFrontEnd::BeginWaitCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void DesktopFrontEnd::EndWaitCursor() {
    QApplication::restoreOverrideCursor();
}

void DesktopFrontEnd::PostSlotChanged(int slot) {
    const std::lock_guard lock(m_mutex);
    if (m_frame != nullptr)
        m_frame->View()->PostSlotChanged(slot);
}

void DesktopFrontEnd::PostProjectDone(int) {
    const std::lock_guard lock(m_mutex);
    if (m_frame != nullptr)
        m_frame->View()->PostProjectDone();
}

bool DesktopFrontEnd::ShowAccomplished(const std::atomic<int>& stop) {
    const auto request = std::make_shared<AccomplishedRequest>();
    {
        const std::lock_guard lock(m_mutex);
        if (m_frame == nullptr)
            return true;
        MainWindow* frame = m_frame;
        QMetaObject::invokeMethod(
            frame, [frame, request] { frame->ShowAccomplished(request); }, Qt::QueuedConnection);
    }
    if (request->Wait(stop))
        return true;
    const std::lock_guard lock(m_mutex);
    if (m_frame != nullptr) {
        QMetaObject::invokeMethod(m_frame, &MainWindow::CloseAccomplished, Qt::QueuedConnection);
    }
    return false;
}

void DesktopFrontEnd::PostDoneCaption(const std::string& title) {
    const std::lock_guard lock(m_mutex);
    if (m_frame == nullptr)
        return;
    MainWindow* frame = m_frame;
    const QString caption = QStringLiteral("Project %1 is done").arg(QString::fromStdString(title));
    QMetaObject::invokeMethod(
        frame, [frame, caption] { frame->OnProjectDoneCaption(caption); }, Qt::QueuedConnection);
}
