// "Opening projects": picks the project to open from the sorted list of titles.
#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;
class Workspace;

class OpenProjectDialog final : public QDialog {
    Q_OBJECT
  public:
    // Lists the projects of workspace's store.
    explicit OpenProjectDialog(const Workspace& workspace, QWidget* parent = nullptr);

    // The title chosen (empty when the list is empty).
    QString Title() const { return m_title; }
    QListWidget* List() const { return m_list; }
    QPushButton* OpenButton() const { return m_open; }

  private:
    QListWidget* m_list;
    QPushButton* m_open;
    QString m_title;
};
