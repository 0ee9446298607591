#include "control/RunLock.h"

#include <QLockFile>
#include <QString>

#include <memory>

#include "store/Connection.h"

namespace {

// Touched only on the control thread.
std::unique_ptr<QLockFile> g_runLock;

}  // namespace

bool AcquireRunLock(const std::string& dataDirectory) {
    if (g_runLock)
        return true;
    const QString path = QString::fromStdString(DatabasePath(dataDirectory) + ".lock");
    auto lock = std::make_unique<QLockFile>(path);
    // A run may last for hours: the lock is stale only when its process is gone.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return false;
    g_runLock = std::move(lock);
    return true;
}

void ReleaseRunLock() {
    g_runLock.reset();
}

bool HoldsRunLock() {
    return g_runLock != nullptr;
}

std::string RunLockHeldMessage() {
    return "Another program is running a project on this database.";
}
