// The manual page and the shell completion keep up with the program: every command and every
// option that fennwick-cli's help (and each command's help) names is documented in the page's
// source and completed by the bash completion; --version shows the project's version.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "CliFixture.h"

namespace {

std::string ReadText(const char* path) {
    std::ifstream file(path);
    EXPECT_TRUE(file) << path;
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The commands listed under "Commands:" in the program's help.
std::set<std::string> CommandsOf(const std::string& help) {
    std::set<std::string> commands;
    std::istringstream lines(help.substr(help.find("Commands:\n") + 10));
    std::string line;
    while (std::getline(lines, line) && !line.empty())
        commands.insert(line.substr(2, line.find(' ', 2) - 2));
    return commands;
}

// Every option a help text names ("-h", "--data-dir", "--min-kb", ...).
std::set<std::string> OptionsOf(const std::string& help) {
    static const std::regex option(R"((?:^|[\s,'\[(])(--?[a-z][a-z-]*))");
    std::set<std::string> options;
    for (auto match = std::sregex_iterator(help.begin(), help.end(), option);
         match != std::sregex_iterator(); ++match) {
        options.insert((*match)[1].str());
    }
    return options;
}

bool HasWord(const std::string& text, const std::string& word) {
    const std::regex whole("(^|[\\s\"=(|])" + std::regex_replace(word, std::regex("-"), "\\-") +
                           "($|[\\s\")|])");
    return std::regex_search(text, whole);
}

class CliDocumentsTest : public CliTest {
  protected:
    // The help of the program and of each command, with the command ("" for the program's).
    std::vector<std::pair<std::string, std::string>> Helps() const {
        std::vector<std::pair<std::string, std::string>> helps{
            {"", RunCli({"--help"}, Home()).out}};
        for (const std::string& command : CommandsOf(helps.front().second))
            helps.emplace_back(command, RunCli({command, "--help"}, Home()).out);
        return helps;
    }
};

TEST_F(CliDocumentsTest, TheManualPageDocumentsEveryCommandAndOption) {
    const std::string page = ReadText(FENNWICK_CLI_MANUAL_SOURCE);
    const auto helps = Helps();
    ASSERT_EQ(helps.size(), 8u);
    for (const auto& [command, help] : helps) {
        if (!command.empty()) {
            EXPECT_NE(page.find("\n*" + command + "*"), std::string::npos) << command;
        }
        for (const std::string& option : OptionsOf(help))
            EXPECT_NE(page.find("*" + option + "*"), std::string::npos) << command << " " << option;
    }
}

TEST_F(CliDocumentsTest, TheBashCompletionOffersEveryCommandAndOption) {
    const std::string completion = ReadText(FENNWICK_BASH_COMPLETION);
    for (const auto& [command, help] : Helps()) {
        if (!command.empty()) {
            EXPECT_TRUE(HasWord(completion, command)) << command;
        }
        for (const std::string& option : OptionsOf(help)) {
            if (option != "-h") {  // the short form is not offered beside --help
                EXPECT_TRUE(HasWord(completion, option)) << command << " " << option;
            }
        }
    }
}

TEST_F(CliDocumentsTest, VersionIsTheProjectVersion) {
    const CliResult result = RunCli({"--version"}, Home());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "fennwick-cli (1st Fennwick) " FENNWICK_VERSION "\n");
    // It is an option of the program, not of a command.
    EXPECT_EQ(RunCli({"list", "--version"}, Home()).status, 2);
}

}  // namespace
