// fennwick-cli's subcommands that do not run a project: usage, help, list, the sheet's
// checks, settings, delete, report and compact.
#include <filesystem>
#include <fstream>

#include "CliFixture.h"
#include "store/DataUnit.h"
#include "store/ProjectStore.h"
#include "store/ProjectTables.h"
#include "support/TestStore.h"

namespace {

using Args = std::vector<std::string>;

// Quotes each argument, so that empty ones and blanks can be seen in a failure: {"new", "", "a b"}
// gives 'new' '' 'a b'. An empty list gives an empty text.
std::string Joined(const Args& args) {
    std::string text;
    for (const std::string& arg : args)
        text += (text.empty() ? "'" : " '") + arg + "'";
    return text;
}

}  // namespace

// Readable parameters in the test names' output.
namespace std {
// GoogleTest finds PrintTo through the namespaces of the argument's type. Args is a std::vector of
// std::string, so the overload has to stand in std; the ones for the case structs below stand
// beside their structs.
void PrintTo(const vector<string>& args, ostream* out) {
    *out << Joined(args);
}
}  // namespace std

namespace {

class CliUsageTest : public CliTest, public testing::WithParamInterface<Args> {};

TEST_P(CliUsageTest, WrongUsageExitsWithTwo) {
    // No project is made first, so the cases must fail on their wording alone, before any title is
    // looked up.
    const CliResult result = Cli(GetParam());
    EXPECT_EQ(result.status, 2) << result.err;
    // Only the start of the line is compared, since the cases include a call with no command and
    // one with an unknown command.
    EXPECT_NE(result.err.find("Try 'fennwick-cli"), std::string::npos) << result.err;
    // The message goes to the error stream; a script that reads the output must get nothing.
    EXPECT_EQ(result.out, "");
}

// The cases cover a missing and an unknown command, too few and too many arguments, options that
// belong to another command (--depth with run, --no-run with compact), refused values, an option
// without its value, and a value given to --pictures, which takes none.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliUsageTest,
    testing::Values(Args{}, Args{"frobnicate"}, Args{"new", "only-a-title"}, Args{"list", "extra"},
                    Args{"run", "t", "--depth", "3"},
                    Args{"new", "t", "http://h/", "--scope", "far"},
                    Args{"new", "t", "http://h/", "--existing", "skip"},
                    Args{"new", "t", "http://h/", "--downloads"}, Args{"settings", "t", "--no-run"},
                    Args{"settings", "t", "--crawlers", "3"}, Args{"list", "--crawlers", "3"},
                    Args{"list", "--pictures=1"}, Args{"report", "t", "f", "--depth", "3"},
                    Args{"delete", "t", "--type", "zip"}, Args{"compact", "--no-run"},
                    Args{"run", "t", "--no-run"}, Args{"new", "t", "http://h/", "--pictures=yes"}));

// A value an option does not take is wrong usage: status 2, a message that names the option
// and what it takes, the "Try" line, and nothing stored.
struct ValueCase {
    // The whole command line with the command as its first word, which the test puts into the
    // expected "Try" line.
    Args args;
    // Without the program's name and the line end, which the test adds.
    std::string message;
};

void PrintTo(const ValueCase& c, std::ostream* out) {
    *out << Joined(c.args);
}

class CliOptionValueTest : public CliTest, public testing::WithParamInterface<ValueCase> {};

TEST_P(CliOptionValueTest, IsWrongUsageNamingTheOptionAndItsRange) {
    // The cases for settings, run, report and delete need a project p to name.
    ASSERT_EQ(Cli({"new", "p", "http://127.0.0.1:9/", "--no-run"}).status, 0);
    const ValueCase& c = GetParam();
    const CliResult result = Cli(c.args);
    EXPECT_EQ(result.status, 2) << result.err;
    // Compares the whole error output, so an extra line fails as well. For settings p --depth x it
    // is "fennwick-cli: --depth: expected an integer from 0 to 20000", then the line "Try
    // 'fennwick-cli settings --help' for more information."
    EXPECT_EQ(result.err, "fennwick-cli: " + c.message + "\nTry 'fennwick-cli " + c.args[0] +
                              " --help' for more information.\n");
    EXPECT_EQ(result.out, "");
    // Shows that a refused new left no project q and that a refused delete did not remove p.
    EXPECT_EQ(Cli({"list"}).out, "p\n");
    StoreView store(Data());
    // 2 is the depth that p gets when new is given none, so a refused --depth must leave it there.
    EXPECT_EQ(store.Project("p").depth, 2);
}

// Each sheet option with the values it refuses, for both commands that take it.
std::vector<ValueCase> OptionValueCases() {
    // One character more than the 255 that a user name and a filter text may have.
    const std::string longText(256, 'x');
    struct Refusal {
        Args option;
        // What follows "NAME: expected " in the message.
        const char* expected;
    };
    // Many values lie one step outside a limit: 201 downloads, depth 20001, 2147483648 KB, and a
    // directory of "/" plus 260 letters, which makes 261 characters. The others are empty, blank,
    // not whole numbers, or too big for a 64-bit integer, such as the twenty nines. A limit that
    // changes must change here and in the edge cases further down.
    const std::vector<Refusal> sheet = {
        {{"--downloads", "0"}, "an integer from 1 to 200"},
        {{"--downloads", "201"}, "an integer from 1 to 200"},
        {{"--downloads", "99999999999999999999"}, "an integer from 1 to 200"},
        {{"--downloads", "-1"}, "an integer from 1 to 200"},
        {{"--downloads", ""}, "an integer from 1 to 200"},
        {{"--depth", "x"}, "an integer from 0 to 20000"},
        {{"--depth", "20001"}, "an integer from 0 to 20000"},
        {{"--depth", " "}, "an integer from 0 to 20000"},
        {{"--min-kb", "-1"}, "an integer from 0 to 2147483647 (0: no limit)"},
        {{"--min-kb", "2147483648"}, "an integer from 0 to 2147483647 (0: no limit)"},
        {{"--max-kb", "1e9"}, "an integer from 0 to 2147483647 (0: no limit)"},
        {{"--scope", "far"}, "one of all, site, subfolder"},
        {{"--scope", ""}, "one of all, site, subfolder"},
        {{"--existing", "skip"}, "one of rename, overwrite, resume"},
        {{"--dir", ""}, "a directory path, at most 260 characters in its absolute form"},
        {{"--dir", "/" + std::string(260, 'd')},
         "a directory path, at most 260 characters in its absolute form"},
        {{"--picture-filter", std::string(251, 'f')}, "a text of up to 250 characters"},
        {{"--type", ""},
         "EXT or EXT:FILTER, an extension of 1 to 10 characters and a filter text of up to 255"},
        {{"--type", ":manual"},
         "EXT or EXT:FILTER, an extension of 1 to 10 characters and a filter text of up to 255"},
        {{"--type", "abcdefghijk"},
         "EXT or EXT:FILTER, an extension of 1 to 10 characters and a filter text of up to 255"},
        {{"--type", "zip:" + longText},
         "EXT or EXT:FILTER, an extension of 1 to 10 characters and a filter text of up to 255"},
        {{"--user", longText}, "a name of up to 255 characters"},
        {{"--password-file", ""}, "the path of a file"},
        {{"--host-connections", "201"}, "an integer from 0 to 200 (0: no limit)"},
        {{"--host-connections", "-1"}, "an integer from 0 to 200 (0: no limit)"},
        {{"--host-connections", ""}, "an integer from 0 to 200 (0: no limit)"},
        {{"--host-delay-ms", "600001"}, "an integer from 0 to 600000"},
        {{"--host-delay-ms", "1.5"}, "an integer from 0 to 600000"},
        {{"--cookies-file", ""}, "the path of a file"},
    };
    std::vector<ValueCase> cases;
    // Each refusal becomes two command lines, one for new and one for settings, with the same
    // message. new uses the title q, so that the refusal cannot come from p existing already;
    // settings uses p, which the test makes first.
    for (const Refusal& refusal : sheet) {
        const std::string message = refusal.option[0] + ": expected " + refusal.expected;
        Args created = {"new", "q", "http://h/", "--no-run"};
        created.insert(created.end(), refusal.option.begin(), refusal.option.end());
        cases.push_back({created, message});
        Args changed = {"settings", "p"};
        changed.insert(changed.end(), refusal.option.begin(), refusal.option.end());
        cases.push_back({changed, message});
    }
    const std::string crawlers = "--crawlers: expected an integer from 1 to 64";
    // Only new and run are listed, because settings does not take --crawlers at all, as the usage
    // cases above show. The run cases give the value once as a separate word and once after "=".
    for (const Args& args : std::vector<Args>{{"new", "q", "http://h/", "--crawlers", "0"},
                                              {"new", "q", "http://h/", "--crawlers", "65"},
                                              {"new", "q", "http://h/", "--crawlers", ""},
                                              {"run", "p", "--crawlers", "abc"},
                                              {"run", "p", "--crawlers=-1"}}) {
        cases.push_back({args, crawlers});
    }
    // As the last word the option has no value at all, which gets a different message from an
    // empty value.
    cases.push_back({{"new", "q", "http://h/", "--downloads"},
                     "--downloads: missing value, expected an integer from 1 to 200"});
    // Six types, each fine by itself; it is their number that is refused.
    cases.push_back({{"settings", "p", "--type", "a", "--type", "b", "--type", "c", "--type", "d",
                      "--type", "e", "--type", "f"},
                     "--type: expected at most five file types (Type 1 to Type 5)"});
    // These three options go with every command, so each is tried with all seven. Nothing follows
    // the "=", which must count as a refused value and not as an option left out.
    for (const Args& command : std::vector<Args>{{"list"},
                                                 {"new", "q", "http://h/"},
                                                 {"run", "p"},
                                                 {"report", "p", "r.txt"},
                                                 {"settings", "p"},
                                                 {"delete", "p"},
                                                 {"compact"}}) {
        // Every case starts from a fresh copy of the command, so it holds one bad option and the
        // message can only be about that one.
        Args args = command;
        args.push_back("--data-dir=");
        cases.push_back({args, "--data-dir: expected a directory path"});
        Args agent = command;
        agent.push_back("--user-agent=");
        cases.push_back({agent, "--user-agent: expected a text"});
        Args proxy = command;
        proxy.push_back("--proxy=");
        cases.push_back({proxy, "--proxy: expected a proxy URL"});
    }
    return cases;
}

// The cases are computed, so they come from a function and ValuesIn rather than from a written
// list.
INSTANTIATE_TEST_SUITE_P(Cases, CliOptionValueTest, testing::ValuesIn(OptionValueCases()));

// The values at the ends of each range are taken, and stored: the command line's ranges are
// the sheet's.
struct EdgeCase {
    // The option and its value, put after "settings p".
    Args option;
    int depth;  // what the project's depth is afterwards
};

// Some values are over 250 characters long; the first 60 are enough to recognise the case.
void PrintTo(const EdgeCase& c, std::ostream* out) {
    *out << Joined(c.option).substr(0, 60);
}

class CliOptionEdgeTest : public CliTest, public testing::WithParamInterface<EdgeCase> {};

TEST_P(CliOptionEdgeTest, TheEndsOfTheRangeAreTaken) {
    ASSERT_EQ(Cli({"new", "p", "http://127.0.0.1:9/", "--no-run"}).status, 0);
    Args args = {"settings", "p"};
    args.insert(args.end(), GetParam().option.begin(), GetParam().option.end());
    const CliResult result = Cli(args);
    // For the options other than --depth, this status is what shows that the value was taken.
    EXPECT_EQ(result.status, 0) << result.err;
    StoreView store(Data());
    // Only the two --depth cases move the depth. The others expect 2, the depth p was made with,
    // so an option that changed the depth by mistake would show.
    EXPECT_EQ(store.Project("p").depth, GetParam().depth);
}

// These are the accepted neighbours of refused values above: 200 against 201 downloads, depth
// 20000 against 20001, 250 against 251 characters of picture filter. "/" plus 259 letters makes a
// path of exactly 260 characters, and "abcdefghij" is an extension of exactly 10.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliOptionEdgeTest,
    testing::Values(EdgeCase{{"--downloads", "1"}, 2}, EdgeCase{{"--downloads", "200"}, 2},
                    EdgeCase{{"--depth", "0"}, 0}, EdgeCase{{"--depth", "20000"}, 20000},
                    EdgeCase{{"--min-kb", "2147483647"}, 2},
                    EdgeCase{{"--max-kb", "2147483647"}, 2},
                    EdgeCase{{"--dir", "/" + std::string(259, 'd')}, 2},
                    EdgeCase{{"--picture-filter", std::string(250, 'f')}, 2},
                    EdgeCase{{"--type", "abcdefghij:" + std::string(255, 'f')}, 2},
                    EdgeCase{{"--user", std::string(255, 'u')}, 2}));

TEST_F(CliTest, TheCrawlerOptionIsInTheHelpOfNewAndRun) {
    // Help is asked for without a data directory, so it has to work before anything is set up.
    for (const char* command : {"new", "run"}) {
        EXPECT_NE(RunCli({command, "--help"}, Home()).out.find("--crawlers N"), std::string::npos)
            << command;
    }
}

TEST_F(CliTest, HelpForTheProgramAndEachCommand) {
    CliResult result = RunCli({"--help"}, Home());
    EXPECT_EQ(result.status, 0);
    // Only the first line is fixed in full; the rest of the help may change without touching this
    // test, apart from the phrases looked for below.
    EXPECT_TRUE(result.out.starts_with("Usage: fennwick-cli [--data-dir DIR] COMMAND [ARGS]\n"));
    for (const char* command : {"list", "new", "run", "report", "settings", "delete", "compact"}) {
        result = RunCli({command, "--help"}, Home());
        EXPECT_EQ(result.status, 0) << command;
        EXPECT_TRUE(result.out.starts_with(std::string("Usage: fennwick-cli ") + command))
            << result.out;
    }
    // The short form -h is taken as well.
    EXPECT_NE(RunCli({"new", "-h"}, Home()).out.find("--password-file FILE"), std::string::npos);
    EXPECT_NE(RunCli({"--help"}, Home()).out.find("  3    done, with failures"), std::string::npos);
    // The default minimum size drops small files silently; the help says so.
    EXPECT_NE(RunCli({"--help"}, Home()).out.find("smaller than 16 KB"), std::string::npos);
    // The help of new has to name the same minimum; if the default changes, both texts and the
    // check of minimumKb in the make-default test change with it.
    EXPECT_NE(RunCli({"new", "--help"}, Home()).out.find("minimum is 16 KB"), std::string::npos);
}

TEST_F(CliTest, WithoutPathOrDataDirItSaysWhatIsMissing) {
    const CliResult result = RunCli({"list"}, Home());
    // Status 1, not 2: the command line itself is correct, and it is the setting that is missing.
    EXPECT_EQ(result.status, 1);
    // "Path" is the key of the settings file that the next test writes, so the message tells the
    // user what to set.
    EXPECT_NE(result.err.find("\"Path\""), std::string::npos) << result.err;
}

// A settings file whose "Path" names a directory in the home that is not there yet (as the
// package's system-wide file does): the first command makes it and the database in it.
TEST_F(CliTest, AFirstStartMakesTheDataDirectoryThePathNames) {
    const std::filesystem::path config = std::filesystem::path(Home()) / ".config" / "QJ fennwick";
    std::filesystem::create_directories(config);
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // the program reads it. The "~" must be taken as the test's home, which is where the database
    // is looked for below.
    std::ofstream(config / "QJ fennwick.conf") << "[Settings]\nPath=~/share/qjfennwick\n";
    const CliResult result = RunCli({"list"}, Home());
    EXPECT_EQ(result.status, 0) << result.err;
    // A new database holds no projects, so list prints nothing and still succeeds.
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(std::filesystem::exists(File("share/qjfennwick/QJfenn.qjf")));
}

struct Rejection {
    // The title, the URL and any options; the test puts "new" before them and "--no-run" after
    // them.
    Args args;
    const char* message;
};

void PrintTo(const Rejection& rejection, std::ostream* out) {
    *out << Joined(rejection.args) << " -> " << rejection.message;
}

class CliRejectionTest : public CliTest, public testing::WithParamInterface<Rejection> {};

TEST_P(CliRejectionTest, ChecksOfTheSheetRejectWithTheirMessage) {
    // Gives the two duplicate cases a title to collide with.
    ASSERT_EQ(Cli({"new", "taken", "http://127.0.0.1:9/", "--no-run"}).status, 0);
    Args args = {"new"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    // Should a check let a case through, the project would be stored but no crawl would start.
    args.push_back("--no-run");
    const CliResult result = Cli(args);
    // Status 1 sets these apart from wrong usage: the words are in order, but the sheet's checks
    // refuse what they say.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, std::string("fennwick-cli: ") + GetParam().message + "\n");
    // The list must still hold just the first project, so nothing was stored before the check
    // failed.
    EXPECT_EQ(Cli({"list"}).out, "taken\n");
}

INSTANTIATE_TEST_SUITE_P(
    Messages, CliRejectionTest,
    testing::Values(
        Rejection{{"taken", "http://h/"}, "This project already exists!"},
        Rejection{{"TAKEN", "http://h/"}, "This project already exists!"},
        Rejection{{"quorvane", "http://h/"}, "Project title should not be \"quorvane\"!"},
        Rejection{{"QuorVane", "http://h/"}, "Project title should not be \"quorvane\"!"},
        Rejection{{"", "http://h/"}, "Project title should not be empty!"},
        Rejection{{"sqlite_x", "http://h/"}, "Project title should not begin with \"sqlite_\"!"},
        Rejection{{"t", "http://h/", "--no-pictures"}, "At least one file type choiced!"},
        Rejection{{std::string(101, 't'), "http://h/"},
                  "TITLE: Please enter no more than 100 characters."},
        Rejection{{"t", "http://h/" + std::string(246, 'u')},
                  "URL: Please enter no more than 254 characters."}));

TEST_F(CliTest, ListShowsTitlesAlphabetically) {
    EXPECT_EQ(Cli({"list"}).out, "");
    // Made in an order that is neither alphabetical nor by character code, where "C" would come
    // before "a". The expected a, b, C therefore needs a sort that ignores letter case.
    for (const char* title : {"b", "a", "C"}) {
        ASSERT_EQ(Cli({"new", title, "http://127.0.0.1:9/", "--no-run"}).status, 0);
    }
    const CliResult result = Cli({"list"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "a\nb\nC\n");
}

TEST_F(CliTest, SettingsChangeOnlyWhatIsGiven) {
    // Downloads, type and minimum size are set here and not named in the change below, so they
    // show whether settings leaves alone what it was not given.
    ASSERT_EQ(Cli({"new", "p", "http://127.0.0.1:9/", "--no-run", "--downloads", "7", "--type",
                   "zip:manual", "--min-kb", "0"})
                  .status,
              0);
    // The line end is not part of the password: the stored value is expected to be "s3cret" alone.
    std::ofstream(File("pw")) << "s3cret\n";
    CliResult result = Cli({"settings", "p", "--depth", "9", "--password-file", File("pw"),
                            "--no-pictures", "--user", "me", "--scope", "subfolder"});
    ASSERT_EQ(result.status, 0) << result.err;
    // A valid option next to a refused one: the whole command must fail with status 2.
    result = Cli({"settings", "p", "--no-pictures", "--type", ""});
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(result.err.starts_with("fennwick-cli: --type: expected EXT or EXT:FILTER"))
        << result.err;
    // An unknown title is not wrong usage, so the status is 1 and no "Try" line follows.
    result = Cli({"settings", "nosuch", "--depth", "1"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "fennwick-cli: no project has the title \"nosuch\"\n");

    StoreView store(Data());
    const ProjectRecord p = store.Project("p");
    EXPECT_EQ(p.depth, 9);
    // From here on, values from new (7 downloads, the zip type, minimum 0) stand beside those from
    // settings (depth 9, user, password, scope), and both must be there.
    EXPECT_EQ(p.maxDownloads, 7);
    EXPECT_EQ(p.pictureFilter, 0);
    // The first --type given takes the first of the type entries, and the text after the colon
    // becomes its filter.
    EXPECT_EQ(p.fileTypes[0].enabled, 1);
    EXPECT_EQ(p.fileTypes[0].extension, "zip");
    EXPECT_EQ(p.fileTypes[0].filterText, "manual");
    EXPECT_EQ(p.minimumKb, 0);
    EXPECT_EQ(p.password, "s3cret");
    EXPECT_EQ(p.username, "me");
    EXPECT_EQ(p.linkScope, SCAN_SUBFOLDER);
    EXPECT_EQ(p.startUrl, "http://127.0.0.1:9/");
    // No --dir was given, so the files go to a directory inside the data directory.
    EXPECT_EQ(p.downloadDirectory, Data() + "/files");
}

TEST_F(CliTest, MakeDefaultCarriesTheOptionsToTheNextProject) {
    // The options must reach both project a and the stored defaults.
    ASSERT_EQ(Cli({"new", "a", "http://h/", "--no-run", "--depth", "5", "--downloads", "3",
                   "--flat", "--make-default"})
                  .status,
              0);
    // Gives no options, so what b holds can only come from the defaults.
    ASSERT_EQ(Cli({"new", "b", "http://h/", "--no-run"}).status, 0);
    StoreView store(Data());
    const ProjectRecord b = store.Project("b");
    EXPECT_EQ(b.depth, 5);
    EXPECT_EQ(b.maxDownloads, 3);
    // --flat is stored as the absence of mirrored directories.
    EXPECT_EQ(b.mirrorDirectories, 0);
    EXPECT_EQ(b.minimumKb, 16);  // the default minimum that the help names
}

TEST_F(CliTest, DeleteReportAndCompact) {
    ASSERT_EQ(Cli({"new", "x", "http://h/", "--no-run"}).status, 0);
    CliResult result = Cli({"report", "x", File("x.txt")});
    ASSERT_EQ(result.status, 0) << result.err;
    // Opened as binary, so the "\r\n" line ends of the report are compared as they were written.
    std::ifstream report(File("x.txt"), std::ios::binary);
    // The braces make this a variable; with parentheses the line could be read as the declaration
    // of a function.
    const std::string text{std::istreambuf_iterator<char>(report),
                           std::istreambuf_iterator<char>()};
    // The project never ran, so there are no file lines between the header and the three zero
    // counts.
    EXPECT_EQ(text,
              "project   title: x\r\n\r\nStatus    File URL\r\n\r\n"
              "0 file(s) found\r\n0 file(s) downloaded successfully\r\n0 file(s) failed\r\n");
    // report does not make missing directories; it fails.
    EXPECT_EQ(Cli({"report", "x", File("no/dir/x.txt")}).status, 1);
    EXPECT_EQ(Cli({"report", "nosuch", File("y.txt")}).status, 1);

    result = Cli({"compact"});
    EXPECT_EQ(result.status, 0) << result.err;
    // It says that it ran and how much space it freed.
    EXPECT_EQ(result.err.rfind("fennwick-cli: Compact Data is done: ", 0), 0U) << result.err;
    // Compacting must leave the projects in place.
    EXPECT_EQ(Cli({"list"}).out, "x\n");
    result = Cli({"delete", "x"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(Cli({"list"}).out, "");
    // The title is gone after the first delete, so the second one has nothing to delete and fails.
    EXPECT_EQ(Cli({"delete", "x"}).status, 1);
    StoreView store(Data());
    // Deleting must also drop the project's own file and link tables, not only its entry in the
    // list, so reading either of them has to fail.
    EXPECT_FALSE(DataUnit([&] { store.Rows(FileTableName("x"), false); }));
    EXPECT_FALSE(DataUnit([&] { store.Rows(LinkTableName("x"), true); }));
}

}  // namespace

namespace {

// Every input that cannot be used ends with a message and status 1 or 2, never a signal.
struct InputError {
    Args args;  // "@/" stands for the test's home directory
    int status;
    const char* error;  // part of the message
};

void PrintTo(const InputError& input, std::ostream* out) {
    *out << Joined(input.args) << " -> " << input.status;
}

class CliInputErrorTest : public CliTest, public testing::WithParamInterface<InputError> {
  protected:
    // The home directory is known only while a test runs, but the cases are written down before
    // that. So "@/adir" stands in the case and becomes File("adir") here; arguments without the
    // mark pass unchanged.
    Args Expanded(const Args& args) const {
        Args out;
        for (const std::string& arg : args)
            out.push_back(arg.starts_with("@/") ? File(arg.substr(2)) : arg);
        return out;
    }
};

TEST_P(CliInputErrorTest, EndsWithAMessage) {
    ASSERT_EQ(Cli({"new", "p", "http://127.0.0.1:9/", "--no-run"}).status, 0);
    // The cases use adir where a file is needed, and afile where a directory is needed, as in
    // "@/afile/x".
    std::filesystem::create_directories(File("adir"));
    std::ofstream(File("afile")) << "x";
    // The arguments go in as the case gives them, since each case names its own data directory and
    // two of them name a wrong one.
    const CliResult result = RunCli(Expanded(GetParam().args), Home());
    EXPECT_EQ(result.status, GetParam().status) << result.err;
    EXPECT_TRUE(result.err.starts_with("fennwick-cli: ")) << result.err;
    // Only a part is compared, because a message may also contain a path that differs from run to
    // run.
    EXPECT_NE(result.err.find(GetParam().error), std::string::npos) << result.err;
    StoreView store(Data());
    // A password file that cannot be used must not leave any password behind in p.
    EXPECT_EQ(store.Project("p").password, "");
}

// Status 2 stands for option values refused on the command line; status 1 for what fails on use,
// such as files, directories, start URLs and unknown titles. /dev/zero never ends, so reading it
// whole would not return: the expected message shows that the reading stops at a length limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliInputErrorTest,
    testing::Values(
        InputError{{"--data-dir", "@/data", "settings", "p", "--password-file", "@/adir"},
                   1,
                   "Is a directory"},
        InputError{{"--data-dir", "@/data", "new", "q", "http://h/", "--password-file", "@/adir"},
                   1,
                   "Is a directory"},
        InputError{{"--data-dir", "@/data", "new", "q", ""}, 1, "Start URL should not be empty!"},
        InputError{{"--data-dir", "@/data", "new", "q", "127.0.0.1:8732/index.html"},
                   1,
                   "Start URL should begin with http://, https:// or ftp://, or name an existing "
                   "local file!"},
        InputError{{"--data-dir", "@/data", "new", "q", "mailto:a@b.c", "--no-run"},
                   1,
                   "Start URL should begin with"},
        InputError{{"--data-dir", "@/data", "settings", "p", "--password-file", "@/missing"},
                   1,
                   "No such file or directory"},
        InputError{{"--data-dir", "@/data", "settings", "p", "--password-file", "@/afile/x"},
                   1,
                   "Not a directory"},
        InputError{{"--data-dir", "@/data", "settings", "p", "--password-file", "/dev/zero"},
                   1,
                   "longer than"},
        InputError{{"--data-dir", "@/data", "report", "p", "@/adir"}, 1, "Is a directory"},
        InputError{{"--data-dir", "@/data", "report", "p", "@/afile/r.txt"}, 1, "Not a directory"},
        InputError{{"--data-dir", "@/data", "report", "p", ""}, 1, ": "},
        InputError{{"--data-dir", "@/data", "settings", "p", "--downloads", "99999999999999999999"},
                   2,
                   "--downloads: expected an integer from 1 to 200"},
        InputError{{"--data-dir", "@/data", "settings", "p", "--min-kb", "-1"}, 2, "--min-kb: "},
        InputError{{"--data-dir", "@/data", "settings", "p", "--max-kb", "1e9"}, 2, "--max-kb: "},
        InputError{{"--data-dir", "@/data", "settings", "p", "--depth", " "}, 2, "--depth: "},
        InputError{{"--data-dir", "@/data", "settings", "p", "--scope", ""}, 2, "--scope"},
        InputError{{"--data-dir", "@/afile", "list"}, 1, "afile is not a directory"},
        InputError{{"--data-dir", "@/missing", "list"}, 1, "missing does not exist"},
        InputError{{"--data-dir", "@/data", "run", "nosuch"}, 1, "nosuch"}));

}  // namespace

namespace {

// The master table's name, in any letter case, is no project for any command; the template
// rows and the real project are left as they were.
struct MasterTitleCase {
    const char* title;
    Args command;  // the title goes after the command's first word
};

void PrintTo(const MasterTitleCase& c, std::ostream* out) {
    *out << c.title << " " << Joined(c.command);
}

class CliMasterTitleTest : public CliTest, public testing::WithParamInterface<MasterTitleCase> {};

TEST_P(CliMasterTitleTest, IsNoProject) {
    ASSERT_EQ(Cli({"new", "real", "http://127.0.0.1:9/", "--no-run"}).status, 0);
    std::ofstream(File("pw")) << "secret\n";
    Args args = GetParam().command;
    // The title becomes the second word: {"settings", "--depth", "9"} turns into settings QUORVANE
    // --depth 9.
    args.insert(args.begin() + 1, GetParam().title);
    // "@pw" and "@report" are replaced as whole words by paths in the test's home, which are not
    // known when the cases are written.
    for (std::string& arg : args) {
        if (arg == "@pw")
            arg = File("pw");
        if (arg == "@report")
            arg = File("report.txt");
    }
    const CliResult result = Cli(args);
    EXPECT_EQ(result.status, 1) << result.err;
    // The message is expected to give the name in lower case, whichever spelling the case used.
    EXPECT_NE(result.err.find("quorvane"), std::string::npos) << result.err;
    // The refusal has to come before the report file is opened, or an empty file would be left
    // behind.
    EXPECT_FALSE(std::filesystem::exists(File("report.txt")));
    EXPECT_EQ(Cli({"list"}).out, "real\n");
    {
        // The block closes this view of the database before the last command below opens it again.
        StoreView store(Data());
        EXPECT_EQ(MasterRowCount(TestDb()), 4);
        // The settings case carries a user, a password and depth 9. Had its title been taken for a
        // project, they could have landed in this row and passed to every later project; empty
        // texts and depth 2 show that they did not.
        const ProjectRecord defaults = ReadMasterRowByID(TestDb(), kDefaultsRowID);
        EXPECT_EQ(defaults.username, "");
        EXPECT_EQ(defaults.password, "");
        EXPECT_EQ(defaults.depth, 2);
    }
    // After the refusal a new project can still be made, so the master table is still usable.
    EXPECT_EQ(Cli({"new", "next", "http://127.0.0.1:9/", "--no-run"}).status, 0);
}

// Covers the five commands that take a title: delete, run, settings, report and new. The spellings
// vary, because a comparison that minded letter case would let some of them through.
INSTANTIATE_TEST_SUITE_P(
    CommandsAndCases, CliMasterTitleTest,
    testing::Values(MasterTitleCase{"QUORVANE", {"delete"}},
                    MasterTitleCase{"quorvane", {"delete"}}, MasterTitleCase{"quorvane", {"run"}},
                    MasterTitleCase{"QuorVane", {"run"}},
                    MasterTitleCase{
                        "quorvane",
                        {"settings", "--user", "u", "--password-file", "@pw", "--depth", "9"}},
                    MasterTitleCase{"QUORVANE", {"settings", "--depth", "9"}},
                    MasterTitleCase{"quorvanE", {"report", "@report"}},
                    MasterTitleCase{"Quorvane", {"new", "http://127.0.0.1:9/", "--no-run"}}));

}  // namespace
