// A fresh data directory for one test, with a fresh workspace of project control (handed to
// the commands under test, and set to work on the directory's store while it is started):
// "Path" points at it and the store is started on it (a new
// encrypted database with its three template rows). At the end a run still working is
// stopped and the directory removed.
#pragma once

#include <memory>
#include <string>

#include "control/Workspace.h"
#include "store/Store.h"

class TempDataDir {
  public:
    // start: also start the store (StartStore) on the new directory.
    explicit TempDataDir(bool start = true);
    ~TempDataDir();
    TempDataDir(const TempDataDir&) = delete;
    TempDataDir& operator=(const TempDataDir&) = delete;

    const std::string& path() const { return m_path; }
    std::string database() const { return m_path + "/QJfenn.qjf"; }
    // A path inside the directory.
    std::string file(const std::string& name) const { return m_path + "/" + name; }

    // Starts the store as a program does (StartStore), on the directory "Path" names; false
    // when the settings name none. The directory owns the store until StopStore or its end.
    bool StartStore();
    // Ends the store: every connection is closed, and the workspace has no store.
    void StopStore();
    Store* store() const { return m_store.get(); }

    // The test's project control, as a program's main owns it.
    Workspace& workspace() { return m_workspace; }
    const Workspace& workspace() const { return m_workspace; }

    // A project row and its two tables, stored in the test's store (TestStore.h) and made the
    // workspace's current project, the way New stores a project: the defaults of template row 0
    // with the given title and start URL. Returns the current project.
    ProjectRecord& CreateTestProject(const std::string& title, const std::string& startUrl,
                                     const std::string& downloadDirectory);

  private:
    Workspace m_workspace;
    std::string m_path;
    std::unique_ptr<Store> m_store;
};
