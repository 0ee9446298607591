#include "control/Workspace.h"

#include <QLockFile>

#include <cstdio>
#include <cstdlib>

#include "control/RunControl.h"
#include "control/RunControlState.h"

namespace {

// The workspace alive now; set and restored by the workspaces themselves, on the control
// thread.
Workspace* g_workspace = nullptr;

}  // namespace

Workspace::Workspace() : m_runs(std::make_unique<RunControlState>()), m_previous(g_workspace) {
    g_workspace = this;
}

Workspace::~Workspace() {
    StopNow();
    g_workspace = m_previous;
}

Workspace& CurrentWorkspace() {
    if (g_workspace == nullptr) {
        std::fputs("fennwick: project control used without a workspace\n", stderr);
        std::abort();
    }
    return *g_workspace;
}

bool HasWorkspace() {
    return g_workspace != nullptr;
}
