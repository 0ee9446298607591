/*
 * Starts the runs of a test one at a time, each on a fresh context over the same status and slots.
 * Begin replaces the current context, so a reference got from an earlier call is dead after the
 * next Begin. Without a Begin, context() starts a run itself.
 */
#include "support/TestRun.h"

#include <utility>

class TestRun::Silent final : public EngineEvents {
  public:
    void PostSlotChanged(int) override {}
    void PostProjectDone(int) override {}
    bool ShowAccomplished(std::stop_token) override { return true; }
    void PostDoneCaption(const std::string&) override {}
};

TestRun::TestRun(Store* store) : m_silent(std::make_unique<Silent>()), m_store(store) {}

TestRun::TestRun(const ProjectRecord& project, Store* store)
    : m_silent(std::make_unique<Silent>()), m_store(store), m_project(&project) {}

TestRun::~TestRun() = default;

RunContext& TestRun::Begin(const ProjectRecord& project,
                           std::function<void(const StoreFailure&)> onStoreFailure) {
    // The old context goes before the status and slots it was given are reset.
    m_context.reset();
    slots.ResetResults();
    status.stopRaised.store(0);
    EngineEvents& events = m_events != nullptr ? *m_events : *m_silent;
    // Made once and then kept for later runs.
    if (m_store == nullptr && !m_unusedStore)
        m_unusedStore = std::make_unique<Store>("/nonexistent/fennwick-test-store", std::nullopt);
    Store& store = m_store != nullptr ? *m_store : *m_unusedStore;
    m_context = std::make_unique<RunContext>(project, store, status, slots, events,
                                             std::move(onStoreFailure));
    return *m_context;
}

RunContext& TestRun::context() {
    if (!m_context)
        Begin(m_project != nullptr ? *m_project : ProjectRecord{});
    return *m_context;
}
