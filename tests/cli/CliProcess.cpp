/*
 * Starts the command-line program with posix_spawn, sends its output to files under the test's
 * home and collects the exit status. The constructor builds arguments, environment and
 * redirections; Wait polls for the end and then reads both files. m_pid is the shared state:
 * positive while a child has yet to be reaped, -1 afterwards, and Signal and the destructor act
 * only on a positive value.
 */
#include "CliProcess.h"

#include "CliTerminal.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace {

// A file that cannot be opened gives an empty string, which is also the result for a stream sent
// to a terminal.
std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<std::string> ChildEnvironment(const std::string& home) {
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        // The inherited values are dropped, not just followed by new ones, since a lookup in an
        // environment with duplicates may find the first.
        if (text.starts_with("HOME=") || text.starts_with("XDG_CONFIG_HOME=") ||
            text.starts_with("FENNWICK_TIMER_SCALE=")) {
            continue;
        }
        env.push_back(text);
    }
    env.push_back("HOME=" + home);
    env.push_back("XDG_CONFIG_HOME=" + home + "/.config");
    env.push_back("FENNWICK_TIMER_SCALE=0.02");
    return env;
}

// The pointers borrow from texts, which must outlive them unchanged. The closing null marks the
// end of the list for posix_spawn.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

CliProcess::CliProcess(const std::vector<std::string>& args, const std::string& home,
                       const TerminalStreams& terminal) {
    static int counter = 0;
    // Process id and counter keep names apart when one home sees several children: the second
    // child of process 4711 writes cli-4711-1.out and cli-4711-1.err.
    const std::string base =
        home + "/cli-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    m_outPath = base + ".out";
    m_errPath = base + ".err";
    std::vector<std::string> argv = {FENNWICK_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env = ChildEnvironment(home);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const auto addOutput = [&](int fd, const std::string& path, bool onTerminal) {
        if (onTerminal && terminal.terminal != nullptr) {
            // O_NOCTTY keeps the terminal from becoming the child's controlling terminal when it
            // is opened.
            posix_spawn_file_actions_addopen(&actions, fd, terminal.terminal->slavePath().c_str(),
                                             O_RDWR | O_NOCTTY, 0);
        } else {
            posix_spawn_file_actions_addopen(&actions, fd, path.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0600);
        }
    };
    addOutput(1, m_outPath, terminal.out);
    addOutput(2, m_errPath, terminal.err);
    // The error comes back as the return value. Both temporary pointer lists live until the call
    // is over.
    const int failed = posix_spawn(&m_pid, argv[0].c_str(), &actions, nullptr,
                                   Pointers(argv).data(), Pointers(env).data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
        throw std::runtime_error("cannot start " + argv[0]);
}

CliProcess::~CliProcess() {
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
}

void CliProcess::Signal(int number) {
    // The guard matters: kill with -1 would signal every process the user may signal.
    if (m_pid > 0)
        kill(m_pid, number);
}

CliResult CliProcess::Wait(std::chrono::milliseconds timeout) {
    CliResult result;
    const auto end = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (m_pid > 0) {
        // WNOHANG returns 0 while the child still runs, so the loop can also watch the deadline.
        const pid_t done = waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid) {
            m_pid = -1;
            // Exit code 3 stays 3; a death by SIGKILL (9) becomes 137.
            result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (std::chrono::steady_clock::now() > end) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    result.out = ReadAll(m_outPath);
    result.err = ReadAll(m_errPath);
    return result;
}

std::string CliProcess::ErrorSoFar() const {
    return ReadAll(m_errPath);
}

CliResult RunCli(const std::vector<std::string>& args, const std::string& home,
                 const TerminalStreams& terminal) {
    CliProcess process(args, home, terminal);
    return process.Wait();
}
