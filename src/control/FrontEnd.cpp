/*
 * Gives Confirm its default yes and provides a front-end whose calls do nothing.
 */
#include "control/FrontEnd.h"

bool FrontEnd::Confirm(std::string_view, std::string_view) {
    return true;
}

namespace {

// Confirm is not overridden, so even the question before a delete gets the base's yes.
class SilentFrontEnd final : public FrontEnd {
  public:
    void PostSlotChanged(int) override {}
    void PostProjectDone(int) override {}
    // Returns at once and ignores the token, as no box is open.
    bool ShowAccomplished(std::stop_token) override { return true; }
    void PostDoneCaption(const std::string&) override {}
    void SetCaption(const std::string&) override {}
    void ShowMessage(std::string_view, std::string_view, MessageIcon) override {}
    void ClearList() override {}
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
};

}  // namespace

std::unique_ptr<FrontEnd> MakeSilentFrontEnd() {
    return std::make_unique<SilentFrontEnd>();
}
