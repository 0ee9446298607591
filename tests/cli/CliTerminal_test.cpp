// fennwick-cli on a terminal: the live block on standard error, cut to the terminal's width
// without cutting a number, and gone without a trace after Ctrl+C; and the run's log beside
// the block when standard output is a terminal too.
#include <signal.h>

#include <algorithm>
#include <thread>

#include "CliFixture.h"
#include "CliTerminal.h"
#include "support/TestHttpServer.h"
#include "support/WaitFor.h"

namespace {

using namespace std::chrono_literals;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::string Joined(const std::vector<std::string>& rows) {
    std::string text;
    for (const std::string& row : rows)
        text += row + "\n";
    return text;
}

class CliTerminalTest : public CliTest {
  protected:
    // A page with one slow file: its download lasts long enough to be seen in the block.
    void ServeSlowFile(int chunkDelayMs) {
        m_server.Page("/", "<a href='/some/deep/folder/of/packages/slow.zip'>s</a>");
        TestRoute slow;
        slow.contentType = "application/octet-stream";
        slow.body = std::string(60000, 'z');
        slow.chunkSize = 1024;
        slow.chunkDelayMs = chunkDelayMs;
        m_server.Route("/some/deep/folder/of/packages/slow.zip", slow);
    }
    std::vector<std::string> NewArgs() const {
        return WithData({"new", "s", m_server.Url("/"), "--dir", File("dl"), "--min-kb", "0",
                         "--no-pictures", "--type", "zip"});
    }

    TestHttpServer m_server;
};

// 40 columns: the slot's line keeps the file name and the byte counts and does not wrap;
// Ctrl+C (the echoed "^C" and SIGINT) pauses the run, and the screen is left empty: the
// log went to standard output, and nothing of the block stays.
TEST_F(CliTerminalTest, CtrlCLeavesNoFragmentOfTheBlockOnANarrowTerminal) {
    ServeSlowFile(40);
    CliTerminal terminal(40);
    CliProcess run(NewArgs(), Home(), {&terminal, false, true});
    const auto slotRow = [&] {
        const std::vector<std::string> screen = ScreenAfter(terminal.Transcript(), 40);
        const auto row = std::find_if(screen.begin(), screen.end(), [](const std::string& r) {
            return Contains(r, "bytes of 60000");
        });
        return row == screen.end() ? std::string() : *row;
    };
    ASSERT_TRUE(WaitFor([&] { return !slotRow().empty(); })) << terminal.Transcript();
    const std::string row = slotRow();
    EXPECT_TRUE(Contains(row, "/slow.zip")) << row;
    EXPECT_TRUE(row.ends_with(" bytes of 60000")) << row;
    EXPECT_LE(row.size(), 37u) << row;
    EXPECT_TRUE(Contains(Joined(ScreenAfter(terminal.Transcript(), 40)), "link(s) in queue"));

    terminal.TypeInterrupt();
    run.Signal(SIGINT);
    const CliResult result = run.Wait();
    ASSERT_EQ(result.status, 130) << terminal.Transcript();
    EXPECT_TRUE(result.out.ends_with("Project s is paused\n")) << result.out;
    const std::string transcript = terminal.SettledTranscript();
    EXPECT_TRUE(Contains(transcript, "^C")) << transcript;
    const std::vector<std::string> screen = ScreenAfter(transcript, 40);
    EXPECT_TRUE(std::all_of(screen.begin(), screen.end(), [](const std::string& r) {
        return r.empty();
    })) << Joined(screen);
}

// Standard output on a terminal, standard error not: the log goes to standard error with the
// messages, and the terminal shows only the result.
TEST_F(CliTerminalTest, TheLogStaysOnStandardErrorWhenStandardOutputIsATerminal) {
    ServeSlowFile(0);
    CliTerminal terminal(80);
    const CliResult result = RunCli(NewArgs(), Home(), {&terminal, true, false});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(result.err.starts_with("Project s is running\n")) << result.err;
    EXPECT_TRUE(
        Contains(result.err, "Complete  " + m_server.Url("/some/deep/folder/of/packages/slow.zip")))
        << result.err;
    EXPECT_TRUE(result.err.ends_with("Project s is done\n")) << result.err;
    EXPECT_EQ(Joined(ScreenAfter(terminal.SettledTranscript(), 80)),
              "Accomplished!\n1 file(s) downloaded, 0 failed.\n");
}

}  // namespace
