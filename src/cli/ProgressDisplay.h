// What fennwick-cli shows on standard error while a project runs. On a terminal: a live
// block with the running slots (URL, status, progress) and the two counters, redrawn on a
// timer; otherwise one line per finished file. Lines from any thread go through it, so
// they never tear the live block. A slot notice (from a download's own thread) only takes a
// short lock over the display's records and never waits for the terminal: the block is read
// from the slot table on the timer, and what goes to the terminal is written in one piece
// under a lock of its own that the notices never take.
#pragma once

#include <array>
#include <atomic>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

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
    // Under m_outputMutex: the text that removes the live block, then the finished-file lines.
    std::string EraseAndFinishedLocked();
    // The live block's lines (the running slots and the counters), read without a lock.
    std::vector<std::string> BlockLines() const;
    // Writes text to out in one piece and flushes it.
    static void Write(std::FILE* out, const std::string& text);

    const bool m_live;
    const RunStatus& m_status;
    const SlotTable& m_slots;
    std::mutex m_recordMutex;  // over m_finished and m_underWay; nothing is written under it
    std::deque<std::string> m_finished;
    std::array<std::atomic<bool>, MAX_SLOTS> m_shown{};
    // Per slot, the URL whose download was seen under way (under m_recordMutex): only its
    // finish is noted, once. A slot claimed for the next file still shows the last finish.
    std::array<std::string, MAX_SLOTS> m_underWay;
    std::mutex m_outputMutex;  // over the terminal and m_blockLines; taken before m_recordMutex
    int m_blockLines = 0;
};
