/*
 * Keeps the process-wide request identity behind one mutex: a reader gets a copy and a writer
 * replaces the whole value, so no caller sees one identity's agent paired with another's proxy.
 */
#include "platform/RequestIdentity.h"

#include <mutex>

#include "platform/AgentName.h"
#include "platform/Settings.h"

namespace {

std::mutex g_lock;
RequestIdentity g_identity{std::string(kAgentName), {}};  // under g_lock

}  // namespace

RequestIdentity CurrentRequestIdentity() {
    const std::lock_guard lock(g_lock);
    return g_identity;
}

void UseRequestIdentity(RequestIdentity identity) {
    if (identity.userAgent.empty())
        identity.userAgent = kAgentName;
    const std::lock_guard lock(g_lock);
    g_identity = std::move(identity);
}

RequestIdentity ReadRequestIdentity() {
    return RequestIdentity{ReadSettingsText("UserAgent"), ReadSettingsText("Proxy")};
}
