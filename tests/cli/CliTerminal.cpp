/*
 * Opens a pseudo-terminal pair and keeps a background thread draining the master side into a
 * transcript under a mutex, so a caller can take a copy at any moment while a child still writes.
 * Replaying is separate: ScreenAfter feeds a finished copy byte by byte into a Screen, which holds
 * rows and a cursor and touches no shared state. The reader starts last in construction and is
 * joined first in destruction, because it uses the master descriptor throughout.
 */
#include "CliTerminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <stdexcept>

CliTerminal::CliTerminal(int columns, int rows) : m_columns(columns) {
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
        throw std::runtime_error("no pseudo-terminal");
    m_slavePath = ptsname(m_master);
    // O_NOCTTY keeps this open from making the slave the test process's own controlling terminal,
    // and O_CLOEXEC closes the descriptor in any program the test executes.
    m_slave = open(m_slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(m_master, TIOCSWINSZ, &size);
    m_reader = std::jthread([this](std::stop_token stop) { Read(stop); });
}

CliTerminal::~CliTerminal() {
    m_reader = {};  // stops and joins the reader
    if (m_slave >= 0)
        close(m_slave);
    close(m_master);
}

void CliTerminal::TypeInterrupt() {
    // The interrupt character is read from the terminal's current modes instead of assuming byte
    // 3, so it matches what the line discipline recognises.
    termios modes{};
    tcgetattr(m_master, &modes);
    const char interrupt = static_cast<char>(modes.c_cc[VINTR]);
    [[maybe_unused]] const ssize_t written = write(m_master, &interrupt, 1);
}

std::string CliTerminal::Transcript() const {
    const std::lock_guard lock(m_mutex);
    return m_transcript;
}

std::string CliTerminal::SettledTranscript() const {
    std::string last = Transcript();
    // Three equal sizes in a row, 30 ms apart, count as settled, so this takes at least 90 ms; any
    // growth sets the count back to 0.
    for (int quiet = 0; quiet < 3;) {
        usleep(30000);
        std::string now = Transcript();
        quiet = now.size() == last.size() ? quiet + 1 : 0;
        last = std::move(now);
    }
    return last;
}

void CliTerminal::Read(std::stop_token stop) {
    char buffer[4096];
    while (!stop.stop_requested()) {
        pollfd ready{m_master, POLLIN, 0};
        // The 10 ms timeout bounds how long a stop request goes unnoticed while the terminal is
        // silent.
        if (poll(&ready, 1, 10) <= 0 || (ready.revents & POLLIN) == 0)
            continue;
        const ssize_t got = read(m_master, buffer, sizeof buffer);
        if (got <= 0)
            continue;
        const std::lock_guard lock(m_mutex);
        m_transcript.append(buffer, static_cast<size_t>(got));
    }
}

namespace {

class Screen {
  public:
    explicit Screen(int columns) : m_columns(static_cast<size_t>(columns)) {}

    void Put(char c) {
        // Wrapping waits for the next character: with 40 columns the 40th leaves the cursor at 40
        // on the same row, and only the 41st moves down.
        if (m_column == m_columns) {
            m_column = 0;
            ++m_row;
        }
        Row().resize(std::max(Row().size(), m_column + 1), ' ');
        Row()[m_column++] = c;
    }
    void Return() { m_column = 0; }
    void Feed() { ++m_row; }
    // Stops at row 0, since m_row is unsigned and would wrap around.
    void Up(size_t rows) { m_row = rows > m_row ? 0 : m_row - rows; }
    void EraseLine() {
        if (Row().size() > m_column)
            Row().resize(m_column);
    }
    void EraseBelow() {
        EraseLine();
        if (m_rows.size() > m_row + 1)
            m_rows.resize(m_row + 1);
    }
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows = m_rows;
        for (std::string& row : rows) {
            while (!row.empty() && row.back() == ' ')
                row.pop_back();
        }
        return rows;
    }

  private:
    std::string& Row() {
        if (m_rows.size() <= m_row)
            m_rows.resize(m_row + 1);
        return m_rows[m_row];
    }

    size_t m_columns;
    size_t m_row = 0;
    size_t m_column = 0;
    std::vector<std::string> m_rows;
};

}  // namespace

std::vector<std::string> ScreenAfter(const std::string& transcript, int columns) {
    Screen screen(columns);
    for (size_t i = 0; i < transcript.size(); ++i) {
        const char c = transcript[i];
        if (c == '\r') {
            screen.Return();
        } else if (c == '\n') {
            screen.Feed();
        } else if (c == '\033' && i + 1 < transcript.size() && transcript[i + 1] == '[') {
            size_t end = i + 2;
            while (end < transcript.size() &&
                   std::isdigit(static_cast<unsigned char>(transcript[end])))
                ++end;
            if (end == transcript.size())
                break;
            const std::string number = transcript.substr(i + 2, end - i - 2);
            // A missing number means 1, so ESC [ A moves up one row and ESC [ 3 A three.
            const size_t count = number.empty() ? 1 : std::strtoul(number.c_str(), nullptr, 10);
            if (transcript[end] == 'A')
                screen.Up(count);
            if (transcript[end] == 'J')
                screen.EraseBelow();
            if (transcript[end] == 'K')
                screen.EraseLine();
            // Leaves i on the final letter, which the loop's increment then skips.
            i = end;
        } else if (static_cast<unsigned char>(c) >= 0x20) {
            screen.Put(c);
        }
    }
    return screen.Rows();
}
