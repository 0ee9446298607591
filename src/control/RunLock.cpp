#include "control/RunLock.h"

#include <QLockFile>
#include <QString>

#include <memory>

#include "control/Workspace.h"
#include "store/Connection.h"

bool AcquireRunLock(const std::string& dataDirectory) {
    if (CurrentWorkspace().runLock)
        return true;
    const QString path = QString::fromStdString(DatabasePath(dataDirectory) + ".lock");
    auto lock = std::make_unique<QLockFile>(path);
    // A run may last for hours: the lock is stale only when its process is gone.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return false;
    CurrentWorkspace().runLock = std::move(lock);
    return true;
}

void ReleaseRunLock() {
    CurrentWorkspace().runLock.reset();
}

bool HoldsRunLock() {
    return CurrentWorkspace().runLock != nullptr;
}

std::string RunLockHeldMessage() {
    return "Another program is running a project on this database.";
}

ProjectChangeLock::ProjectChangeLock(const std::string& dataDirectory) {
    const bool heldBefore = HoldsRunLock();
    m_held = AcquireRunLock(dataDirectory);
    m_taken = m_held && !heldBefore;
}

ProjectChangeLock::~ProjectChangeLock() {
    if (m_taken)
        ReleaseRunLock();
}

std::string RunningElsewhereMessage(std::string_view what) {
    return "A project is running in another program on this database, so " + std::string(what) +
           ". Try again once that run is paused or done.";
}
