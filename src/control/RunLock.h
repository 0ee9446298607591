// Only one run at a time may work on a database: the lock file beside it ("QJfenn.qjf.lock",
// a QLockFile), held by the process that runs a project. A lock left by a killed process is
// taken over.
#pragma once

#include <string>

// Takes the run lock of the database in dataDirectory (a no-op when this process holds it
// already). False when another process holds it.
bool AcquireRunLock(const std::string& dataDirectory);
void ReleaseRunLock();
bool HoldsRunLock();

// The message shown when the lock is held elsewhere.
std::string RunLockHeldMessage();
