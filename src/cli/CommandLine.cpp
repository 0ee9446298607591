/*
 * Turns the argument list into an Invocation or the first UsageError met. One pass sorts each
 * argument into a command word, a command argument or an option, and options are looked up under
 * the command known so far, so their position relative to the command matters. Checks that need
 * the whole line, such as the number of arguments, wait until the pass is over.
 */
#include "cli/CommandLine.h"

#include <array>
#include <string_view>

#include "cli/OptionTable.h"
#include "platform/Settings.h"

namespace {

struct CommandSpec {
    std::string_view name;
    int arguments;
    std::string_view argumentNames;  // for the message of missing arguments
};

constexpr std::array kCommands = {
    CommandSpec{"list", 0, ""},          CommandSpec{"new", 2, "TITLE URL"},
    CommandSpec{"run", 1, "TITLE"},      CommandSpec{"report", 2, "TITLE FILE"},
    CommandSpec{"settings", 1, "TITLE"}, CommandSpec{"delete", 1, "TITLE"},
    CommandSpec{"compact", 0, ""},
};

const CommandSpec* FindCommand(std::string_view name) {
    for (const CommandSpec& spec : kCommands) {
        if (spec.name == name)
            return &spec;
    }
    return nullptr;
}

class Parser {
  public:
    explicit Parser(const std::vector<std::string>& args) : m_args(args) {}

    std::variant<Invocation, UsageError> Run() {
        // The index is a member because TakeOption moves it on when an option's value is the next
        // argument.
        for (m_index = 0; m_index < m_args.size(); ++m_index) {
            if (auto error = Take(m_args[m_index]))
                return *error;
        }
        return Finish();
    }

  private:
    std::optional<UsageError> Take(const std::string& arg) {
        // An empty argument and a lone "-" count as words. After "--" everything does, and the
        // first such word can still be the command.
        if (m_onlyArguments || arg.size() < 2 || arg[0] != '-')
            return TakeWord(arg);
        if (arg == "--") {
            m_onlyArguments = true;
            return std::nullopt;
        }
        return TakeOption(arg);
    }

    std::optional<UsageError> TakeWord(const std::string& word) {
        // The first word names the command; each later one is an argument, counted only in Finish.
        if (m_spec != nullptr) {
            m_invocation.arguments.push_back(word);
            return std::nullopt;
        }
        m_spec = FindCommand(word);
        if (m_spec == nullptr)
            return UsageError{"unknown command '" + word + "'", ""};
        m_invocation.command = word;
        return std::nullopt;
    }

    std::optional<UsageError> TakeOption(const std::string& arg) {
        const size_t equals = arg.find('=');
        // Splits at the first "=", so "--data-dir=/a=b" gives the value "/a=b". Without one, find
        // returns npos and substr keeps the whole argument.
        const std::string name = arg.substr(0, equals);
        const OptionSpec* option = FindOption(m_invocation.command, name);
        if (option == nullptr)
            return Error("unrecognized option '" + name + "'");
        if (!option->takesValue()) {
            if (equals != std::string::npos)
                return Error("option '" + name + "' doesn't allow an argument");
            Store(name, "");
            return std::nullopt;
        }
        std::string value;
        if (equals != std::string::npos) {
            value = arg.substr(equals + 1);
        } else if (m_index + 1 < m_args.size()) {
            // The next argument is taken as the value whatever it looks like, even with a leading
            // dash.
            value = m_args[++m_index];
        } else {
            return Error(name + ": missing value, expected " + std::string(option->expected));
        }
        if (!option->accepts(value))
            return Error(ExpectedMessage(*option));
        if (name == "--type" && ++m_types > kMaxTypeOptions)
            return Error("--type: expected at most five file types (Type 1 to Type 5)");
        // Parsed only after accepts has passed the value; the option is also stored in the list
        // below.
        if (name == "--crawlers")
            m_invocation.crawlers = ParseCrawlerCount(value);
        Store(name, value);
        return std::nullopt;
    }

    // A repeated global option overwrites its earlier value, while the command's options are
    // appended in the order given, repeats included.
    void Store(const std::string& name, const std::string& value) {
        if (name == "--help" || name == "-h") {
            m_invocation.help = true;
        } else if (name == "--version") {
            m_invocation.version = true;
        } else if (name == "--data-dir") {
            m_invocation.dataDir = value;
        } else if (name == "--user-agent") {
            m_invocation.userAgent = value;
        } else if (name == "--proxy") {
            m_invocation.proxy = value;
        } else {
            m_invocation.options.push_back({name, value});
        }
    }

    UsageError Error(std::string message) const {
        return UsageError{std::move(message), m_invocation.command};
    }

    std::variant<Invocation, UsageError> Finish() {
        // Help and version need no command and no complete arguments, but an error met during the
        // pass has already been returned by then.
        if (m_invocation.help || m_invocation.version)
            return m_invocation;
        if (m_spec == nullptr)
            return UsageError{"missing command", ""};
        const int given = static_cast<int>(m_invocation.arguments.size());
        if (given < m_spec->arguments) {
            return Error("missing arguments: fennwick-cli " + m_invocation.command + " " +
                         std::string(m_spec->argumentNames));
        }
        if (given > m_spec->arguments) {
            // The index is that of the first surplus argument: "run A B" expects 1, has 2 and
            // names B.
            return Error("unexpected argument '" + m_invocation.arguments[m_spec->arguments] + "'");
        }
        return m_invocation;
    }

    // Only a reference, so the list must outlive the parser.
    const std::vector<std::string>& m_args;
    size_t m_index = 0;
    // Null until a command word has been recognised; points into kCommands.
    const CommandSpec* m_spec = nullptr;
    bool m_onlyArguments = false;
    int m_types = 0;  // --type options so far
    Invocation m_invocation;
};

}  // namespace

std::variant<Invocation, UsageError> ParseCommandLine(const std::vector<std::string>& args) {
    return Parser(args).Run();
}
