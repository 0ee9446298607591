// Only one run at a time may work on a database: the lock file beside it ("QJfenn.qjf.lock",
// a QLockFile), held by the process that runs a project. A lock left by a killed process is
// taken over.
#pragma once

#include <memory>
#include <string>
#include <string_view>

class QLockFile;

// The run lock as one program holds it (its workspace keeps one).
class RunLock {
  public:
    RunLock();
    ~RunLock();
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

    // Takes the run lock of the database in dataDirectory (a no-op when it is held here
    // already). False when another process holds it.
    bool Acquire(const std::string& dataDirectory);
    void Release();
    bool Held() const { return m_file != nullptr; }

  private:
    std::unique_ptr<QLockFile> m_file;
};

// The message shown when the lock is held elsewhere.
std::string RunLockHeldMessage();

// Holds the run lock for one change of project data (Delete, Settings), so that no other
// program runs a project on the database while its rows or tables change. In a process that
// runs a project itself the lock is its own already; it stays held afterwards.
class ProjectChangeLock {
  public:
    ProjectChangeLock(RunLock& lock, const std::string& dataDirectory);
    ~ProjectChangeLock();
    ProjectChangeLock(const ProjectChangeLock&) = delete;
    ProjectChangeLock& operator=(const ProjectChangeLock&) = delete;

    // False when another program holds the lock: the change must not be made.
    bool held() const { return m_held; }

  private:
    RunLock& m_lock;
    bool m_held = false;
    bool m_taken = false;  // taken here, so released here
};

// The message of a change refused because another program runs a project on the database;
// what names the change that was not made ("the project was not deleted").
std::string RunningElsewhereMessage(std::string_view what);
