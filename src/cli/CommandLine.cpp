#include "cli/CommandLine.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/Settings.h"

namespace {

struct CommandSpec {
    std::string_view name;
    int arguments;
    bool sheetOptions;
};

constexpr std::array kCommands = {
    CommandSpec{"list", 0, false},    CommandSpec{"new", 2, true},
    CommandSpec{"run", 1, false},     CommandSpec{"report", 2, false},
    CommandSpec{"settings", 1, true}, CommandSpec{"delete", 1, false},
    CommandSpec{"compact", 0, false},
};

constexpr std::array<std::string_view, 7> kSheetFlags = {
    "--pictures",     "--no-pictures",     "--restore-dirs", "--flat",
    "--retry-failed", "--no-retry-failed", "--make-default",
};
constexpr std::array<std::string_view, 11> kSheetValues = {
    "--dir",   "--picture-filter", "--type",     "--min-kb", "--max-kb",        "--downloads",
    "--depth", "--scope",          "--existing", "--user",   "--password-file",
};

template <class List>
bool Contains(const List& list, std::string_view name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

const CommandSpec* FindCommand(std::string_view name) {
    for (const CommandSpec& spec : kCommands) {
        if (spec.name == name)
            return &spec;
    }
    return nullptr;
}

enum class OptionKind { Unknown, Flag, Value };

OptionKind KindOf(const CommandSpec* spec, std::string_view name) {
    if (name == "--help" || name == "-h")
        return OptionKind::Flag;
    if (name == "--data-dir")
        return OptionKind::Value;
    if (name == "--crawlers" && spec != nullptr && (spec->name == "new" || spec->name == "run"))
        return OptionKind::Value;
    if (spec == nullptr || !spec->sheetOptions)
        return OptionKind::Unknown;
    if (Contains(kSheetFlags, name))
        return OptionKind::Flag;
    if (Contains(kSheetValues, name))
        return OptionKind::Value;
    if (name == "--no-run" && spec->name == "new")
        return OptionKind::Flag;
    return OptionKind::Unknown;
}

class Parser {
  public:
    explicit Parser(const std::vector<std::string>& args) : m_args(args) {}

    std::variant<Invocation, UsageError> Run() {
        for (m_index = 0; m_index < m_args.size(); ++m_index) {
            if (auto error = Take(m_args[m_index]))
                return *error;
        }
        return Finish();
    }

  private:
    std::optional<UsageError> Take(const std::string& arg) {
        if (m_onlyArguments || arg.size() < 2 || arg[0] != '-')
            return TakeWord(arg);
        if (arg == "--") {
            m_onlyArguments = true;
            return std::nullopt;
        }
        return TakeOption(arg);
    }

    std::optional<UsageError> TakeWord(const std::string& word) {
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
        const std::string name = arg.substr(0, equals);
        const OptionKind kind = KindOf(m_spec, name);
        if (kind == OptionKind::Unknown)
            return Error("unrecognized option '" + name + "'");
        std::string value;
        if (kind == OptionKind::Flag && equals != std::string::npos) {
            return Error("option '" + name + "' doesn't allow an argument");
        }
        if (kind == OptionKind::Value) {
            if (equals != std::string::npos) {
                value = arg.substr(equals + 1);
            } else if (m_index + 1 < m_args.size()) {
                value = m_args[++m_index];
            } else {
                return Error("option '" + name + "' requires an argument");
            }
        }
        if (name == "--crawlers")
            return TakeCrawlers(value);
        Store(name, value);
        return std::nullopt;
    }

    std::optional<UsageError> TakeCrawlers(const std::string& value) {
        m_invocation.crawlers = ParseCrawlerCount(value);
        if (!m_invocation.crawlers)
            return Error("invalid value '" + value + "' for --crawlers (a number from 1 to 64)");
        return std::nullopt;
    }

    void Store(const std::string& name, const std::string& value) {
        if (name == "--help" || name == "-h") {
            m_invocation.help = true;
        } else if (name == "--data-dir") {
            m_invocation.dataDir = value;
        } else {
            m_invocation.options.push_back({name, value});
        }
    }

    UsageError Error(std::string message) const {
        return UsageError{std::move(message), m_invocation.command};
    }

    std::variant<Invocation, UsageError> Finish() {
        if (m_invocation.help)
            return m_invocation;
        if (m_spec == nullptr)
            return UsageError{"missing command", ""};
        const int given = static_cast<int>(m_invocation.arguments.size());
        if (given < m_spec->arguments)
            return Error("missing arguments");
        if (given > m_spec->arguments) {
            return Error("unexpected argument '" + m_invocation.arguments[m_spec->arguments] + "'");
        }
        return m_invocation;
    }

    const std::vector<std::string>& m_args;
    size_t m_index = 0;
    const CommandSpec* m_spec = nullptr;
    bool m_onlyArguments = false;
    Invocation m_invocation;
};

}  // namespace

std::variant<Invocation, UsageError> ParseCommandLine(const std::vector<std::string>& args) {
    return Parser(args).Run();
}
