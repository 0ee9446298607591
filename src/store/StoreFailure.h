// A running project stops when the store fails it, instead of going on without it: an
// outcome or a row that cannot be written stops the run at once; a read that fails again and
// again (a damaged table) stops it after a few failures in a row. The run's first failure is
// kept (later ones only counted), the run's stop goes up at once so that every engine thread
// stops working, and run control, told on its own thread, stops the run as a pause and shows
// the message.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

class DbError;

enum class StoreAccess { Read, Write };

struct StoreFailure {
    StoreAccess access = StoreAccess::Write;
    std::string reason;    // the database's own words, e.g. "database or disk is full"
    int count = 0;         // failures noted in the run since the first one, that one included
    std::string database;  // the database file of the run's store
};

// Reads that fail in a row on one thread before the run stops.
constexpr int kReadFailuresInRow = 5;

// The store failure record of one run. A data unit of an engine thread that fails notes it
// here: a write failure, or the kReadFailuresInRow-th read failure in a row on one thread,
// becomes the run's failure when it has none yet, and onFailure is called (on that thread) with
// it; later failures are only counted. A URL that its table holds already (the unique index
// refuses the row) is no failure of the store. Thread-safe.
class StoreFailureRecord {
  public:
    // database: the database file of the run's store, named in the failure. onFailure: called
    // once, outside the record's lock; it stops the run and tells run control.
    explicit StoreFailureRecord(std::string database = {},
                                std::function<void(const StoreFailure&)> onFailure = {});
    StoreFailureRecord(const StoreFailureRecord&) = delete;
    StoreFailureRecord& operator=(const StoreFailureRecord&) = delete;

    void Note(StoreAccess access, const DbError& error);
    void Note(StoreAccess access, std::string_view reason);
    // A data unit of this thread ran to its end: its reads count again from 0.
    static void NoteSuccess();

    // The failure that stopped the run, if one did.
    std::optional<StoreFailure> Failure() const;

  private:
    const std::string m_database;
    mutable std::mutex m_mutex;
    std::optional<StoreFailure> m_failure;  // under m_mutex
    const std::function<void(const StoreFailure&)> m_onFailure;
};

// What the user is told: the database file, what failed and why, and that the run is paused.
std::string StoreFailureMessage(const StoreFailure& failure);
