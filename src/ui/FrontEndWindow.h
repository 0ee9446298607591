// The window that the desktop front-end forwards to: the main window implements it and
// attaches itself, so the front-end needs no knowledge of the window's class.
#pragma once

#include <QString>

#include <memory>

class AccomplishedRequest;
class DownloadListView;
class QWidget;

class FrontEndWindow {
  public:
    // The widget itself: the parent of message boxes, the receiver of the caption and the
    // context of calls queued from other threads (they are dropped once it is gone).
    virtual QWidget* Widget() = 0;
    virtual DownloadListView* View() const = 0;
    // "Accomplished!" for the scheduler's wait; closed again when a stop cancels it.
    virtual void ShowAccomplished(const std::shared_ptr<AccomplishedRequest>& request) = 0;
    virtual void CloseAccomplished() = 0;
    // The project title finished: the window sets its done caption.
    virtual void OnProjectDoneCaption(const QString& title) = 0;

  protected:
    ~FrontEndWindow() = default;
};
