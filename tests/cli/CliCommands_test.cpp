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

std::string Joined(const Args& args) {
    std::string text;
    for (const std::string& arg : args)
        text += (text.empty() ? "'" : " '") + arg + "'";
    return text;
}

}  // namespace

// Readable parameters in the test names' output.
namespace std {
void PrintTo(const vector<string>& args, ostream* out) {
    *out << Joined(args);
}
}  // namespace std

namespace {

class CliUsageTest : public CliTest, public testing::WithParamInterface<Args> {};

TEST_P(CliUsageTest, WrongUsageExitsWithTwo) {
    const CliResult result = Cli(GetParam());
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_NE(result.err.find("Try 'fennwick-cli"), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, CliUsageTest,
                         testing::Values(Args{}, Args{"frobnicate"}, Args{"new", "only-a-title"},
                                         Args{"list", "extra"}, Args{"run", "t", "--depth", "3"},
                                         Args{"new", "t", "http://h/", "--scope", "far"},
                                         Args{"new", "t", "http://h/", "--existing", "skip"},
                                         Args{"new", "t", "http://h/", "--downloads"},
                                         Args{"settings", "t", "--no-run"},
                                         Args{"settings", "t", "--crawlers", "3"},
                                         Args{"list", "--crawlers", "3"},
                                         Args{"list", "--pictures=1"}));

// --crawlers takes 1 to 64 for new and run; anything else is wrong usage, named in the message.
struct CrawlersCase {
    Args args;
    const char* value;
};

class CliCrawlersTest : public CliTest, public testing::WithParamInterface<CrawlersCase> {};

TEST_P(CliCrawlersTest, OutOfRangeIsWrongUsage) {
    const CliResult result = Cli(GetParam().args);
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_EQ(result.err, std::string("fennwick-cli: invalid value '") + GetParam().value +
                              "' for --crawlers (a number from 1 to 64)\nTry 'fennwick-cli " +
                              GetParam().args[0] + " --help' for more information.\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliCrawlersTest,
    testing::Values(CrawlersCase{{"new", "t", "http://h/", "--crawlers", "0"}, "0"},
                    CrawlersCase{{"new", "t", "http://h/", "--crawlers", "65"}, "65"},
                    CrawlersCase{{"run", "t", "--crawlers", "abc"}, "abc"},
                    CrawlersCase{{"run", "t", "--crawlers=-1"}, "-1"},
                    CrawlersCase{{"new", "t", "http://h/", "--crawlers", ""}, ""}));

TEST_F(CliTest, TheCrawlerOptionIsInTheHelpOfNewAndRun) {
    for (const char* command : {"new", "run"}) {
        EXPECT_NE(RunCli({command, "--help"}, Home()).out.find("--crawlers N"), std::string::npos)
            << command;
    }
}

TEST_F(CliTest, HelpForTheProgramAndEachCommand) {
    CliResult result = RunCli({"--help"}, Home());
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.out.starts_with("Usage: fennwick-cli [--data-dir DIR] COMMAND [ARGS]\n"));
    for (const char* command : {"list", "new", "run", "report", "settings", "delete", "compact"}) {
        result = RunCli({command, "--help"}, Home());
        EXPECT_EQ(result.status, 0) << command;
        EXPECT_TRUE(result.out.starts_with(std::string("Usage: fennwick-cli ") + command))
            << result.out;
    }
    EXPECT_NE(RunCli({"new", "-h"}, Home()).out.find("--password-file FILE"), std::string::npos);
    EXPECT_NE(RunCli({"--help"}, Home()).out.find("  3    done, with failures"), std::string::npos);
}

TEST_F(CliTest, WithoutPathOrDataDirItSaysWhatIsMissing) {
    const CliResult result = RunCli({"list"}, Home());
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("\"Path\""), std::string::npos) << result.err;
}

struct Rejection {
    Args args;
    const char* message;
};

void PrintTo(const Rejection& rejection, std::ostream* out) {
    *out << Joined(rejection.args) << " -> " << rejection.message;
}

class CliRejectionTest : public CliTest, public testing::WithParamInterface<Rejection> {};

TEST_P(CliRejectionTest, ChecksOfTheSheetRejectWithTheirMessage) {
    ASSERT_EQ(Cli({"new", "taken", "http://127.0.0.1:9/", "--no-run"}).status, 0);
    Args args = {"new"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    args.push_back("--no-run");
    const CliResult result = Cli(args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, std::string("fennwick-cli: ") + GetParam().message + "\n");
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
        Rejection{{"t", "http://h/", "--no-pictures", "--type", ""},
                  "Extension should not be empty!"},
        Rejection{{"t", "http://h/", "--downloads", "0"},
                  "Please enter an integer between 1 and 200."},
        Rejection{{"t", "http://h/", "--depth", "x"}, "Please enter a positive integer."},
        Rejection{{"t", "http://h/", "--dir", ""}, "Empty path is invalid!"}));

TEST_F(CliTest, ListShowsTitlesAlphabetically) {
    EXPECT_EQ(Cli({"list"}).out, "");
    for (const char* title : {"b", "a", "C"}) {
        ASSERT_EQ(Cli({"new", title, "http://127.0.0.1:9/", "--no-run"}).status, 0);
    }
    const CliResult result = Cli({"list"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "a\nb\nC\n");
}

TEST_F(CliTest, SettingsChangeOnlyWhatIsGiven) {
    ASSERT_EQ(Cli({"new", "p", "http://127.0.0.1:9/", "--no-run", "--downloads", "7", "--type",
                   "zip:manual", "--min-kb", "0"})
                  .status,
              0);
    std::ofstream(File("pw")) << "s3cret\n";
    CliResult result = Cli({"settings", "p", "--depth", "9", "--password-file", File("pw"),
                            "--no-pictures", "--user", "me", "--scope", "subfolder"});
    ASSERT_EQ(result.status, 0) << result.err;
    result = Cli({"settings", "p", "--type", ""});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "fennwick-cli: Extension should not be empty!\n");
    EXPECT_EQ(Cli({"settings", "nosuch", "--depth", "1"}).status, 1);

    StoreView store(Data());
    const ProjectRecord p = store.Project("p");
    EXPECT_EQ(p.depth, 9);
    EXPECT_EQ(p.maxDownloads, 7);
    EXPECT_EQ(p.pictureFilter, 0);
    EXPECT_EQ(p.fileTypes[0].enabled, 1);
    EXPECT_EQ(p.fileTypes[0].extension, "zip");
    EXPECT_EQ(p.fileTypes[0].filterText, "manual");
    EXPECT_EQ(p.minimumKb, 0);
    EXPECT_EQ(p.password, "s3cret");
    EXPECT_EQ(p.username, "me");
    EXPECT_EQ(p.linkScope, SCAN_SUBFOLDER);
    EXPECT_EQ(p.startUrl, "http://127.0.0.1:9/");
    EXPECT_EQ(p.downloadDirectory, Data() + "/files");
}

TEST_F(CliTest, MakeDefaultCarriesTheOptionsToTheNextProject) {
    ASSERT_EQ(Cli({"new", "a", "http://h/", "--no-run", "--depth", "5", "--downloads", "3",
                   "--flat", "--make-default"})
                  .status,
              0);
    ASSERT_EQ(Cli({"new", "b", "http://h/", "--no-run"}).status, 0);
    StoreView store(Data());
    const ProjectRecord b = store.Project("b");
    EXPECT_EQ(b.depth, 5);
    EXPECT_EQ(b.maxDownloads, 3);
    EXPECT_EQ(b.mirrorDirectories, 0);
}

TEST_F(CliTest, DeleteReportAndCompact) {
    ASSERT_EQ(Cli({"new", "x", "http://h/", "--no-run"}).status, 0);
    CliResult result = Cli({"report", "x", File("x.txt")});
    ASSERT_EQ(result.status, 0) << result.err;
    std::ifstream report(File("x.txt"), std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(report),
                           std::istreambuf_iterator<char>()};
    EXPECT_EQ(text,
              "project   title: x\r\n\r\nStatus    File URL\r\n\r\n"
              "0 file(s) found\r\n0 file(s) downloaded successfully\r\n0 file(s) failed\r\n");
    EXPECT_EQ(Cli({"report", "x", File("no/dir/x.txt")}).status, 1);
    EXPECT_EQ(Cli({"report", "nosuch", File("y.txt")}).status, 1);

    result = Cli({"compact"});
    EXPECT_EQ(result.status, 0) << result.err;
    // It says that it ran and how much space it freed.
    EXPECT_EQ(result.err.rfind("fennwick-cli: Compact Data is done: ", 0), 0U) << result.err;
    EXPECT_EQ(Cli({"list"}).out, "x\n");
    result = Cli({"delete", "x"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(Cli({"list"}).out, "");
    EXPECT_EQ(Cli({"delete", "x"}).status, 1);
    StoreView store(Data());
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
    Args Expanded(const Args& args) const {
        Args out;
        for (const std::string& arg : args)
            out.push_back(arg.starts_with("@/") ? File(arg.substr(2)) : arg);
        return out;
    }
};

TEST_P(CliInputErrorTest, EndsWithAMessage) {
    ASSERT_EQ(Cli({"new", "p", "http://127.0.0.1:9/", "--no-run"}).status, 0);
    std::filesystem::create_directories(File("adir"));
    std::ofstream(File("afile")) << "x";
    const CliResult result = RunCli(Expanded(GetParam().args), Home());
    EXPECT_EQ(result.status, GetParam().status) << result.err;
    EXPECT_TRUE(result.err.starts_with("fennwick-cli: ")) << result.err;
    EXPECT_NE(result.err.find(GetParam().error), std::string::npos) << result.err;
    StoreView store(Data());
    EXPECT_EQ(store.Project("p").password, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliInputErrorTest,
    testing::Values(
        InputError{{"--data-dir", "@/data", "settings", "p", "--password-file", "@/adir"},
                   1,
                   "Is a directory"},
        InputError{{"--data-dir", "@/data", "new", "q", "http://h/", "--password-file", "@/adir"},
                   1,
                   "Is a directory"},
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
                   1,
                   "between 1 and 200"},
        InputError{
            {"--data-dir", "@/data", "settings", "p", "--min-kb", "-1"}, 1, "positive integer"},
        InputError{
            {"--data-dir", "@/data", "settings", "p", "--max-kb", "1e9"}, 1, "positive integer"},
        InputError{
            {"--data-dir", "@/data", "settings", "p", "--depth", " "}, 1, "positive integer"},
        InputError{{"--data-dir", "@/data", "settings", "p", "--scope", ""}, 2, "--scope"},
        InputError{{"--data-dir", "@/afile", "list"}, 1, "afile"},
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
    args.insert(args.begin() + 1, GetParam().title);
    for (std::string& arg : args) {
        if (arg == "@pw")
            arg = File("pw");
        if (arg == "@report")
            arg = File("report.txt");
    }
    const CliResult result = Cli(args);
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_NE(result.err.find("quorvane"), std::string::npos) << result.err;
    EXPECT_FALSE(std::filesystem::exists(File("report.txt")));
    EXPECT_EQ(Cli({"list"}).out, "real\n");
    {
        StoreView store(Data());
        EXPECT_EQ(MasterRowCount(TestDb()), 4);
        const ProjectRecord defaults = ReadMasterRowByID(TestDb(), kDefaultsRowID);
        EXPECT_EQ(defaults.username, "");
        EXPECT_EQ(defaults.password, "");
        EXPECT_EQ(defaults.depth, 2);
    }
    EXPECT_EQ(Cli({"new", "next", "http://127.0.0.1:9/", "--no-run"}).status, 0);
}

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
