// The main caption's texts for the run states.
#pragma once

#include <string>
#include <string_view>

class FrontEnd;

inline constexpr std::string_view kAppName = "1st Fennwick";
inline constexpr std::string_view kNoProject = "No project";

std::string RunningCaption(std::string_view title);  // "Project %s is running"
std::string WaitingCaption(std::string_view title);  // "Project %s is waiting"
std::string PausedCaption(std::string_view title);   // "Project %s is paused"
std::string DoneCaption(std::string_view title);     // "Project %s is done"

// Shows the front-end's wait cursor for the lifetime of the object.
class WaitCursor {
  public:
    explicit WaitCursor(FrontEnd& frontEnd);
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

  private:
    FrontEnd& m_frontEnd;
};
