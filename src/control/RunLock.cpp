/*
 * Keeps one process at a time working on a database through a QLockFile beside it: RunLock owns
 * the lock file, and ProjectChangeLock borrows it for one change.
 */
#include "control/RunLock.h"

#include <QLockFile>
#include <QString>

#include "store/Store.h"

RunLock::RunLock() = default;

// Defined here, where QLockFile is complete, because unique_ptr needs the full type to delete it.
RunLock::~RunLock() = default;

bool RunLock::Acquire(const std::string& dataDirectory) {
    if (m_file)
        return true;
    const QString path = QString::fromStdString(DatabasePath(dataDirectory) + ".lock");
    auto file = std::make_unique<QLockFile>(path);
    // A run may last for hours: the lock is stale only when its process is gone.
    file->setStaleLockTime(0);
    // Does not wait; on failure the local object goes and m_file stays null.
    if (!file->tryLock(0))
        return false;
    m_file = std::move(file);
    return true;
}

void RunLock::Release() {
    m_file.reset();
}

std::string RunLockHeldMessage() {
    return "Another program is running a project on this database.";
}

ProjectChangeLock::ProjectChangeLock(RunLock& lock, const std::string& dataDirectory)
    : m_lock(lock) {
    // Read before Acquire, which also returns true for a lock already held; such a lock must
    // outlive this object.
    const bool heldBefore = m_lock.Held();
    m_held = m_lock.Acquire(dataDirectory);
    m_taken = m_held && !heldBefore;
}

ProjectChangeLock::~ProjectChangeLock() {
    if (m_taken)
        m_lock.Release();
}

std::string RunningElsewhereMessage(std::string_view what) {
    return "A project is running in another program on this database, so " + std::string(what) +
           ". Try again once that run is paused or done.";
}
