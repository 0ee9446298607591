// A pseudo-terminal for a fennwick-cli child: the child writes to its slave side, a thread
// of the test reads the master side into a transcript, and a small screen model replays the
// transcript to show what a user would see.
#pragma once

#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

class CliTerminal {
  public:
    explicit CliTerminal(int columns, int rows = 40);
    ~CliTerminal();
    CliTerminal(const CliTerminal&) = delete;
    CliTerminal& operator=(const CliTerminal&) = delete;

    // The slave side's path, for the child to open.
    const std::string& slavePath() const { return m_slavePath; }
    int columns() const { return m_columns; }
    // Types the terminal's interrupt character: the line discipline echoes "^C".
    void TypeInterrupt();
    // Everything the terminal received so far.
    std::string Transcript() const;
    // The transcript once nothing more arrives (after the child's end).
    std::string SettledTranscript() const;

  private:
    void Read(std::stop_token stop);

    int m_master = -1;
    int m_slave = -1;  // held open, so the master never hangs up between children
    int m_columns;
    std::string m_slavePath;
    mutable std::mutex m_mutex;
    std::string m_transcript;
    std::jthread m_reader;
};

// The rows a terminal `columns` wide shows after receiving `transcript`: printable text,
// CR, LF, cursor up (ESC [ n A), erase below (ESC [ J) and erase line (ESC [ K); a row full to
// the last column wraps. Trailing blanks of each row are dropped.
std::vector<std::string> ScreenAfter(const std::string& transcript, int columns);
