// Helpers of the desktop program's tests: message boxes and file dialogs answered by the
// test, and a way to act on a modal dialog once it is open.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include <functional>
#include <vector>

#include "ui/UiHooks.h"

struct ShownMessage {
    QString text;
    QString caption;
    MessageIcon icon;
};

// Records every message box and question instead of showing it, and answers each question
// (Yes unless told otherwise); the hooks go again at the end.
class MessageRecorder {
  public:
    MessageRecorder() {
        TestHooks().message = [this](const QString& text, const QString& caption,
                                     MessageIcon icon) {
            m_messages.push_back({text, caption, icon});
        };
        TestHooks().question = [this](const QString& text, const QString&) {
            m_questions << text;
            return m_answer;
        };
    }
    ~MessageRecorder() { TestHooks() = UiHooks{}; }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    const std::vector<ShownMessage>& Messages() const { return m_messages; }
    QStringList Texts() const {
        QStringList texts;
        for (const ShownMessage& message : m_messages)
            texts << message.text;
        return texts;
    }
    void Clear() { m_messages.clear(); }

    const QStringList& Questions() const { return m_questions; }
    void AnswerQuestions(bool yes) { m_answer = yes; }

  private:
    std::vector<ShownMessage> m_messages;
    QStringList m_questions;
    bool m_answer = true;
};

// Runs act on the modal dialog of type T as soon as it is shown (within a few seconds).
template <class T>
void WhenModal(std::function<void(T*)> act) {
    auto* poll = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, tries, act] {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            act(dialog);
        } else if (++*tries > 500) {
            poll->stop();
            poll->deleteLater();
        }
    });
    poll->start(10);
}
