#include "control/FrontEnd.h"

#include <atomic>

namespace {

// Until a program registers its front-end, control reports to nobody.
class SilentFrontEnd final : public FrontEnd {
  public:
    void PostSlotChanged(int) override {}
    void PostProjectDone(int) override {}
    bool ShowAccomplished(std::stop_token) override { return true; }
    void PostDoneCaption(const std::string&) override {}
    void SetCaption(const std::string&) override {}
    void ShowMessage(std::string_view, std::string_view, MessageIcon) override {}
    void ClearList() override {}
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
};

SilentFrontEnd g_silent;
std::atomic<FrontEnd*> g_frontEnd{&g_silent};

}  // namespace

FrontEnd& CurrentFrontEnd() {
    return *g_frontEnd.load();
}

void SetFrontEnd(FrontEnd* frontEnd) {
    g_frontEnd.store(frontEnd != nullptr ? frontEnd : &g_silent);
}
