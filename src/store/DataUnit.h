// Every database step runs in a data unit: any error abandons the rest of the unit, and the
// caller goes on after it; the user is not told, the error goes to the log (fennwick.store).
// What the unit wrote before stays written.
//
// The units of a running project's engine threads are not silent about the store: an outcome
// or a row that cannot be written, or a read that keeps failing, stops the run (StoreFailure.h).
#pragma once

#include <exception>
#include <utility>

#include "platform/Database.h"
#include "store/StoreFailure.h"

// Writes what abandoned a data unit to the log.
void LogDataUnitFailure(const std::exception& error) noexcept;

// Runs step; true when it ran to its end, false when an error abandoned it.
template <class Step>
bool DataUnit(Step&& step) noexcept {
    try {
        std::forward<Step>(step)();
        return true;
    } catch (const std::exception& error) {
        LogDataUnitFailure(error);
        return false;
    }
}

// A data unit of an engine thread: as DataUnit, and its failure is noted in the run's record
// as one of access.
template <class Step>
bool RunDataUnit(StoreFailureRecord& record, StoreAccess access, Step&& step) noexcept {
    try {
        std::forward<Step>(step)();
        StoreFailureRecord::NoteSuccess();
        return true;
    } catch (const DbError& error) {
        LogDataUnitFailure(error);
        record.Note(access, error);
    } catch (const std::exception& error) {
        LogDataUnitFailure(error);
        record.Note(access, error.what());
    }
    return false;
}

// Writes an outcome or a row of the run: a failure stops the run.
template <class Step>
bool RunWriteUnit(StoreFailureRecord& record, Step&& step) noexcept {
    return RunDataUnit(record, StoreAccess::Write, std::forward<Step>(step));
}

// Reads for the run: a failure that repeats stops it.
template <class Step>
bool RunReadUnit(StoreFailureRecord& record, Step&& step) noexcept {
    return RunDataUnit(record, StoreAccess::Read, std::forward<Step>(step));
}
