// What fennwick-cli shows on standard error while a project runs. On a terminal: a live
// block with the running slots (URL, status, progress) and the two counters, redrawn on a
// timer; otherwise one line per finished file. Lines from any thread go through it, so
// they never tear the live block.
#pragma once

#include <array>
#include <atomic>
#include <deque>
#include <mutex>
#include <string>

#include "run/SlotTable.h"

struct RunStatus;

class ProgressDisplay {
  public:
    // status and slots are the run control's; they outlive the display.
    ProgressDisplay(bool live, const RunStatus& status, const SlotTable& slots);

    bool live() const { return m_live; }

    // Any thread: slot s changed; a finished file is noted at once.
    void SlotChanged(int slot);
    // Any thread: the list is emptied (pause, finish).
    void Clear();
    // Any thread: a line of its own on standard error (or standard output).
    void PrintLine(const std::string& line, bool toStdout = false);

    // The control thread, on its timer: finished-file lines, then the live block.
    void Refresh();
    // Removes the live block for good (the run is over).
    void Finish();

  private:
    void EraseBlockLocked();
    void DrawBlockLocked();
    void FlushFinishedLocked();

    const bool m_live;
    const RunStatus& m_status;
    const SlotTable& m_slots;
    std::mutex m_mutex;
    std::deque<std::string> m_finished;
    std::array<std::atomic<bool>, MAX_SLOTS> m_shown{};
    // Per slot, the URL whose download was seen under way (under m_mutex): only its finish
    // is noted, once. A slot claimed for the next file still shows the last finish.
    std::array<std::string, MAX_SLOTS> m_underWay;
    int m_blockLines = 0;
};
