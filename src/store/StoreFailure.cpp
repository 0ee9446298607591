#include "store/StoreFailure.h"

#include <sqlite3.h>

#include <mutex>

#include "platform/Database.h"
#include "store/Connection.h"
#include "store/RunState.h"
#include "store/StoreStartup.h"

namespace {

std::mutex g_failureMutex;
std::optional<StoreFailure> g_failure;  // under g_failureMutex
std::function<void()> g_listener;       // under g_failureMutex

thread_local int t_readFailuresInRow = 0;

}  // namespace

void NoteStoreFailure(StoreAccess access, const DbError& error) {
    if (error.code() == SQLITE_CONSTRAINT_UNIQUE)
        return;
    NoteStoreFailure(access, error.reason());
}

void NoteStoreFailure(StoreAccess access, std::string_view reason) {
    const bool stops = access == StoreAccess::Write || ++t_readFailuresInRow >= kReadFailuresInRow;
    std::function<void()> listener;
    {
        const std::lock_guard lock(g_failureMutex);
        // A failure is recorded together with g_stop, and only a new start lowers the flag:
        // a record under a lowered flag belongs to an earlier run.
        if (g_failure && g_stop.load() == 0)
            g_failure.reset();
        if (g_failure) {
            ++g_failure->count;
            return;
        }
        if (!stops)
            return;
        g_failure = StoreFailure{access, std::string(reason), 1};
        g_stop.exchange(1);
        listener = g_listener;
    }
    if (listener)
        listener();
}

void NoteStoreSuccess() {
    t_readFailuresInRow = 0;
}

std::optional<StoreFailure> RunStoreFailure() {
    const std::lock_guard lock(g_failureMutex);
    return g_failure;
}

void ClearStoreFailure() {
    const std::lock_guard lock(g_failureMutex);
    g_failure.reset();
}

void SetStoreFailureListener(std::function<void()> listener) {
    const std::lock_guard lock(g_failureMutex);
    g_listener = std::move(listener);
}

std::string StoreFailureMessage(const StoreFailure& failure) {
    const std::string what = failure.access == StoreAccess::Write ? "written" : "read";
    return "The project has been paused: the database " + DatabasePath(DataDirectory()) +
           " cannot be " + what + " (" + failure.reason +
           "). Nothing that was finished is lost; run the project again once the database "
           "can be " +
           what + ".";
}
