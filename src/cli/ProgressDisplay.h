// What fennwick-cli shows while a project runs. When standard error is a terminal, a live
// block there with the running slots (URL, status, progress) and the two counters, redrawn
// on a timer. The captions and one line per finished file form the run's log: on standard
// output when that is not a terminal (so `fennwick-cli new ... > log` keeps it), else on
// standard error. Messages always go to standard error, the result to standard output.
// Lines from any thread go through the display, so they never tear the live block. A slot
// notice (from a download's own thread) only takes a short lock over the display's records
// and never waits for the terminal: the block is read from the slot table on the timer, and
// what goes out is written under a lock of its own that the notices never take.
#pragma once

#include <array>
#include <atomic>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "run/SlotTable.h"

struct RunStatus;

// Where a line goes.
enum class LineKind {
    Log,     // a caption or a finished file: the run's log
    Error,   // a message: standard error
    Result,  // "Accomplished!" and the counts: standard output
};

class ProgressDisplay {
  public:
    // live: draw the block on standard error. log: the stream of the run's log. status and
    // slots are the run control's; they outlive the display.
    ProgressDisplay(bool live, std::FILE* log, const RunStatus& status, const SlotTable& slots);

    bool live() const { return m_live; }

    // Any thread: slot s changed; a finished file is noted at once.
    void SlotChanged(int slot);
    // Any thread: the list is emptied (pause, finish).
    void Clear();
    // Any thread: a line of its own.
    void PrintLine(const std::string& line, LineKind kind = LineKind::Log);

    // The control thread, on its timer: finished-file lines, then the live block.
    void Refresh();
    // Removes the live block for good (the run is over).
    void Finish();

  private:
    // Text for the two streams, written in the order it was added, one piece per stream run.
    class Output {
      public:
        void Add(std::FILE* out, std::string text);
        void Write() const;

      private:
        std::vector<std::pair<std::FILE*, std::string>> m_pieces;
    };

    // Under m_outputMutex: what removes the live block, then the finished-file lines.
    void EraseAndFinishedLocked(Output& output);
    // The live block's lines (the running slots and the counters), read without a lock.
    std::vector<std::string> BlockLines(int width) const;
    int TerminalWidth() const;

    const bool m_live;
    std::FILE* const m_log;
    const int m_fallbackWidth;  // COLUMNS, else 80: when the terminal does not tell its width
    const RunStatus& m_status;
    const SlotTable& m_slots;
    std::mutex m_recordMutex;  // over m_finished and m_underWay; nothing is written under it
    std::deque<std::string> m_finished;
    std::array<std::atomic<bool>, MAX_SLOTS> m_shown{};
    // Per slot, the URL whose download was seen under way (under m_recordMutex): only its
    // finish is noted, once. A slot claimed for the next file still shows the last finish.
    std::array<std::string, MAX_SLOTS> m_underWay;
    std::mutex m_outputMutex;  // over the output and m_blockRows; taken before m_recordMutex
    int m_blockRows = 0;       // the terminal rows the drawn block takes
};
