/*
 * Reduces the database errors of a run's threads to one kept failure and one callback. Read
 * streaks are counted per thread without a lock, while the kept failure is shared under m_mutex.
 */
#include "store/StoreFailure.h"

#include <sqlite3.h>

#include <utility>

#include "platform/Database.h"

namespace {

// Reads that failed in a row on this thread; a thread belongs to one run at a time.
thread_local int t_readFailuresInRow = 0;

}  // namespace

StoreFailureRecord::StoreFailureRecord(std::string database,
                                       std::function<void(const StoreFailure&)> onFailure)
    : m_database(std::move(database)), m_onFailure(std::move(onFailure)) {}

void StoreFailureRecord::Note(StoreAccess access, const DbError& error) {
    if (error.code() == SQLITE_CONSTRAINT_UNIQUE)
        return;
    Note(access, error.reason());
}

void StoreFailureRecord::Note(StoreAccess access, std::string_view reason) {
    // A write short-circuits the count, so it neither lengthens nor resets the thread's read
    // streak. With no failure kept yet, reads 1 to 4 in a row leave only the count behind, and the
    // 5th stops the run.
    const bool stops = access == StoreAccess::Write || ++t_readFailuresInRow >= kReadFailuresInRow;
    StoreFailure first;
    {
        const std::lock_guard lock(m_mutex);
        if (m_failure) {
            ++m_failure->count;
            return;
        }
        if (!stops)
            return;
        m_failure = StoreFailure{access, std::string(reason), 1, m_database};
        // Copied so the callback can run after the lock is released; calling Failure() from it
        // would otherwise lock m_mutex twice on one thread.
        first = *m_failure;
    }
    if (m_onFailure)
        m_onFailure(first);
}

void StoreFailureRecord::NoteSuccess() {
    t_readFailuresInRow = 0;
}

std::optional<StoreFailure> StoreFailureRecord::Failure() const {
    const std::lock_guard lock(m_mutex);
    return m_failure;
}

std::string StoreFailureMessage(const StoreFailure& failure) {
    const std::string what = failure.access == StoreAccess::Write ? "written" : "read";
    return "The project has been paused: the database " + failure.database + " cannot be " + what +
           " (" + failure.reason +
           "). Nothing that was finished is lost; run the project again once the database "
           "can be " +
           what + ".";
}
