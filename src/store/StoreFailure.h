// A running project stops when the store fails it, instead of going on without it: an
// outcome or a row that cannot be written stops the run at once; a read that fails again and
// again (a damaged table) stops it after a few failures in a row. The run's first failure is
// kept (later ones only counted), the stop flag goes up at once so that every engine thread
// stops working, and run control, told on its own thread, stops the run as a pause and shows
// the message.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

class DbError;

enum class StoreAccess { Read, Write };

struct StoreFailure {
    StoreAccess access = StoreAccess::Write;
    std::string reason;  // the database's own words, e.g. "database or disk is full"
    int count = 0;       // failures noted in the run since the first one, that one included
};

// Reads that fail in a row on one thread before the run stops.
constexpr int kReadFailuresInRow = 5;

// A data unit of an engine thread failed. A write failure, or the kReadFailuresInRow-th read
// failure in a row on this thread, becomes the run's failure when it has none yet: g_stop is
// raised and the listener called. A URL that its table holds already (the unique index
// refuses the row) is no failure of the store.
void NoteStoreFailure(StoreAccess access, const DbError& error);
void NoteStoreFailure(StoreAccess access, std::string_view reason);
// A data unit of this thread ran to its end: its reads count again from 0.
void NoteStoreSuccess();

// The failure that stopped the run, if one did.
std::optional<StoreFailure> RunStoreFailure();
// A new run starts without one (run control, before it starts the threads).
void ClearStoreFailure();

// Called once per run, on the thread that met it, when the run's failure is recorded.
void SetStoreFailureListener(std::function<void()> listener);

// What the user is told: the database file, what failed and why, and that the run is paused.
std::string StoreFailureMessage(const StoreFailure& failure);
