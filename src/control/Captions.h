// The main caption's texts for the run states.
#pragma once

#include <string>
#include <string_view>

inline constexpr std::string_view kAppName = "1st Fennwick";
inline constexpr std::string_view kNoProject = "No project";

std::string RunningCaption(std::string_view title);  // "Project %s is running"
std::string WaitingCaption(std::string_view title);  // "Project %s is waiting"
std::string PausedCaption(std::string_view title);   // "Project %s is paused"
std::string DoneCaption(std::string_view title);     // "Project %s is done"

// Shows the wait cursor for the lifetime of the object.
class WaitCursor {
  public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};
