#include "control/Workspace.h"

#include "control/FrontEnd.h"
#include "control/RunControlState.h"

Workspace::Workspace()
    : m_silent(MakeSilentFrontEnd()), m_runs(std::make_unique<RunControlState>()) {}

Workspace::~Workspace() {
    StopNow();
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
    runLock.Release();
    if (stopping)
        frontEnd().EndWaitCursor();
}
