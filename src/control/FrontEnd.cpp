#include "control/FrontEnd.h"

#include <atomic>

#include "control/Workspace.h"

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

}  // namespace

FrontEnd& CurrentFrontEnd() {
    static SilentFrontEnd silent;  // answers nothing, keeps nothing
    FrontEnd* frontEnd = HasWorkspace() ? CurrentWorkspace().frontEnd : nullptr;
    return frontEnd != nullptr ? *frontEnd : silent;
}

void SetFrontEnd(FrontEnd* frontEnd) {
    if (HasWorkspace())
        CurrentWorkspace().frontEnd = frontEnd;
}
