/*
 * Builds the run-state captions from one pattern, so that they differ only in the last word, and
 * ties the front-end's wait cursor to a scope.
 */
#include "control/Captions.h"

#include "control/FrontEnd.h"

namespace {

std::string ProjectCaption(std::string_view title, std::string_view state) {
    return "Project " + std::string(title) + " is " + std::string(state);
}

}  // namespace

std::string RunningCaption(std::string_view title) {
    return ProjectCaption(title, "running");
}

std::string WaitingCaption(std::string_view title) {
    return ProjectCaption(title, "waiting");
}

std::string PausedCaption(std::string_view title) {
    return ProjectCaption(title, "paused");
}

std::string DoneCaption(std::string_view title) {
    return ProjectCaption(title, "done");
}

// Keeps only a reference, so the front-end must outlive this object.
WaitCursor::WaitCursor(FrontEnd& frontEnd) : m_frontEnd(frontEnd) {
    m_frontEnd.BeginWaitCursor();
}

WaitCursor::~WaitCursor() {
    m_frontEnd.EndWaitCursor();
}
