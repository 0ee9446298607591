// What the download engine tells the front-end that shows the slots (the desktop list
// view, the command line's progress display, a test probe). The engine never calls a
// window directly; it reaches the receiver its RunContext names (the run control's front-end).
#pragma once

#include <stop_token>
#include <string>

class EngineEvents {
  public:
    virtual ~EngineEvents() = default;

    // Slot s changed; the receiver reads the slot's latest texts.
    // Called from any thread; never blocks. Repeated calls for a slot whose previous
    // notice is still undelivered may be merged.
    virtual void PostSlotChanged(int slot) = 0;

    // The project is finished; the receiver removes all rows.
    // Called from any thread; never blocks.
    virtual void PostProjectDone(int maxDownloads) = 0;

    // The finish step: show "         Accomplished!         " captioned "1st Fennwick" and
    // return once the user has closed it. Called on the scheduler thread. Must return
    // early (false) when `stop` is requested meanwhile, so that a stop that overlaps the
    // finish never blocks either thread. True when acknowledged.
    virtual bool ShowAccomplished(std::stop_token stop) = 0;

    // Sets the main caption to "Project %s is done". Called on the scheduler thread; never blocks.
    virtual void PostDoneCaption(const std::string& title) = 0;
};
