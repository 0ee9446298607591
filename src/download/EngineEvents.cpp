/*
 * Holds one process-wide receiver pointer, null until set, exchanged atomically between threads
 * and never deleted here.
 */
#include "download/EngineEvents.h"

namespace {

std::atomic<EngineEvents*> g_engineEvents{nullptr};

}  // namespace

void SetEngineEvents(EngineEvents* receiver) {
    g_engineEvents.store(receiver);
}

EngineEvents* RegisteredEngineEvents() {
    return g_engineEvents.load();
}
