// fennwick-cli run as a child process, the way a user or a script runs it: its own home (so
// no settings file of the user is read), scaled timers, standard output and error captured.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

struct CliResult {
    int status = -1;  // exit status, or 128 + signal number
    std::string out;
    std::string err;
};

class CliTerminal;

// Which of the child's output streams write to a terminal instead of a file.
struct TerminalStreams {
    const CliTerminal* terminal = nullptr;
    bool out = false;
    bool err = false;
};

class CliProcess {
  public:
    // Starts fennwick-cli with args; home is the child's HOME (and XDG_CONFIG_HOME parent).
    CliProcess(const std::vector<std::string>& args, const std::string& home,
               const TerminalStreams& terminal = {});
    ~CliProcess();  // kills a child that is still running
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    void Signal(int number);
    // Waits for the end (at most timeout; then the child is killed and status is -1).
    CliResult Wait(std::chrono::milliseconds timeout = std::chrono::seconds(40));
    // What the child has written to standard error so far.
    std::string ErrorSoFar() const;

  private:
    pid_t m_pid = -1;
    std::string m_outPath;
    std::string m_errPath;
};

// Runs fennwick-cli to its end.
CliResult RunCli(const std::vector<std::string>& args, const std::string& home,
                 const TerminalStreams& terminal = {});
