/*
 * Forwards control's questions to the run state it owns and to a store it only points at, and ends
 * the run on destruction.
 */
#include "control/Workspace.h"

#include "control/FrontEnd.h"
#include "control/RunControlState.h"
#include "platform/Database.h"
#include "store/Store.h"

Workspace::Workspace()
    : m_silent(MakeSilentFrontEnd()), m_runs(std::make_unique<RunControlState>()) {}

Workspace::~Workspace() {
    StopNow();
}

Store& Workspace::store() const {
    if (m_store == nullptr)
        throw DbError(0, "the database is not open");
    return *m_store;
}

Database& Workspace::db() const {
    return store().ThisThreadsConnection();
}

const std::string& Workspace::dataDirectory() const {
    // The function returns a reference, so the empty answer must outlive the call.
    static const std::string kNone;
    return m_store != nullptr ? m_store->dataDirectory() : kNone;
}

RunStatus& Workspace::status() {
    return m_runs->status;
}

const RunStatus& Workspace::status() const {
    return m_runs->status;
}

SlotTable& Workspace::slots() {
    return m_runs->slots;
}

void Workspace::StopNow() {
    const bool stopping = m_runs->StopAtOnce();
    // Released only once StopAtOnce has returned, so the lock is still held while the run is being
    // stopped.
    runLock.Release();
    if (stopping)
        frontEnd().EndWaitCursor();
}
