#include "cli/SheetOptions.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/ExitCodes.h"

namespace {

// A password is at most 255 characters of up to four bytes each, and one newline.
constexpr size_t kMaxPasswordFileBytes = 1021;

// Closes the descriptor it owns.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    bool valid() const { return m_fd >= 0; }
    int get() const { return m_fd; }

  private:
    int m_fd;
};

OptionFailure Usage(std::string message) {
    return OptionFailure{std::move(message), EXIT_USAGE};
}

std::optional<int> ChoiceOf(const std::string& value, const std::map<std::string, int>& choices) {
    const auto found = choices.find(value);
    if (found == choices.end())
        return std::nullopt;
    return found->second;
}

std::optional<OptionFailure> ApplyChoice(const ParsedOption& option, SheetState& sheet) {
    static const std::map<std::string, int> scopes = {
        {"all", SCAN_ALL}, {"site", SCAN_SITE}, {"subfolder", SCAN_SUBFOLDER}};
    static const std::map<std::string, int> existing = {
        {"rename", SAVE_AS_OTHER}, {"overwrite", OVERWRITE}, {"resume", RESUME}};
    const bool isScope = option.name == "--scope";
    const std::optional<int> choice = ChoiceOf(option.value, isScope ? scopes : existing);
    if (!choice) {
        const char* allowed = isScope ? "all, site, subfolder" : "rename, overwrite, resume";
        return Usage("invalid value '" + option.value + "' for " + option.name + " (one of " +
                     allowed + ")");
    }
    (isScope ? sheet.linkScope : sheet.existingFiles) = *choice;
    return std::nullopt;
}

// "0" (or anything that reads as 0) unticks the box; anything else is left to the check.
void ApplySize(const std::string& value, bool& ticked, std::string& text) {
    text = value;
    ticked = value.find_first_not_of("0 ") != std::string::npos || value.empty();
}

class TypeRows {
  public:
    std::optional<OptionFailure> Add(const std::string& value, SheetState& sheet) {
        if (m_next == 0)
            Reset(sheet);
        if (m_next == kSheetTypeRows)
            return Usage("at most five --type options");
        const size_t colon = value.find(':');
        sheet.typeTicked[m_next] = true;
        sheet.extension[m_next] = value.substr(0, colon);
        sheet.filterText[m_next] = colon == std::string::npos ? "" : value.substr(colon + 1);
        sheet.otherTypes = true;
        ++m_next;
        return std::nullopt;
    }

  private:
    static void Reset(SheetState& sheet) {
        sheet.typeTicked.fill(false);
        sheet.extension.fill("");
        sheet.filterText.fill("");
    }
    int m_next = 0;
};

bool ApplyFlag(const std::string& name, SheetState& sheet) {
    static const std::map<std::string, std::pair<bool SheetState::*, bool>> flags = {
        {"--pictures", {&SheetState::pictures, true}},
        {"--no-pictures", {&SheetState::pictures, false}},
        {"--restore-dirs", {&SheetState::restoreDirs, true}},
        {"--flat", {&SheetState::restoreDirs, false}},
        {"--retry-failed", {&SheetState::retryFailed, true}},
        {"--no-retry-failed", {&SheetState::retryFailed, false}},
        {"--make-default", {&SheetState::makeDefault, true}},
    };
    const auto found = flags.find(name);
    if (found == flags.end())
        return false;
    sheet.*(found->second.first) = found->second.second;
    return true;
}

bool ApplyText(const ParsedOption& option, SheetState& sheet) {
    if (option.name == "--dir") {
        sheet.downloadDirectory = option.value.empty() ? "" : AbsoluteDirectory(option.value);
    } else if (option.name == "--picture-filter") {
        sheet.pictureFilter = !option.value.empty();
        sheet.pictureFilterText = option.value;
    } else if (option.name == "--downloads") {
        sheet.maxDownloads = option.value;
    } else if (option.name == "--depth") {
        sheet.depth = option.value;
    } else if (option.name == "--user") {
        sheet.username = option.value;
    } else if (option.name == "--min-kb") {
        ApplySize(option.value, sheet.minTicked, sheet.minKb);
    } else if (option.name == "--max-kb") {
        ApplySize(option.value, sheet.maxTicked, sheet.maxKb);
    } else {
        return false;
    }
    return true;
}

std::optional<OptionFailure> ApplyPassword(const std::string& path, SheetState& sheet) {
    std::string error;
    const std::optional<std::string> password = ReadPasswordFile(path, error);
    if (!password)
        return OptionFailure{path + ": " + error, EXIT_FAILED};
    sheet.password = *password;
    return std::nullopt;
}

}  // namespace

std::optional<std::string> ReadPasswordFile(const std::string& path, std::string& error) {
    const auto fail = [&](int code) {
        error = std::strerror(code);
        return std::nullopt;
    };
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!file.valid())
        return fail(errno);
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        return fail(errno);
    if (S_ISDIR(info.st_mode))
        return fail(EISDIR);
    // Read a little more than any password may be long, so that an endless source such as
    // /dev/zero is refused instead of filling the memory.
    std::string content;
    char buffer[4096];
    while (content.size() <= kMaxPasswordFileBytes) {
        const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return fail(errno);
        if (got == 0)
            break;
        content.append(buffer, static_cast<size_t>(got));
    }
    if (content.size() > kMaxPasswordFileBytes) {
        error = "longer than " + std::to_string(kMaxPasswordFileBytes) + " bytes";
        return std::nullopt;
    }
    if (!content.empty() && content.back() == '\n')
        content.pop_back();
    return content;
}

std::string AbsoluteDirectory(const std::string& path) {
    std::error_code ignored;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
    return absolute.empty() ? path : absolute.lexically_normal().string();
}

std::optional<OptionFailure> ApplySheetOptions(const std::vector<ParsedOption>& options,
                                               SheetState& sheet) {
    TypeRows types;
    for (const ParsedOption& option : options) {
        if (ApplyFlag(option.name, sheet) || ApplyText(option, sheet))
            continue;
        std::optional<OptionFailure> failure;
        if (option.name == "--scope" || option.name == "--existing") {
            failure = ApplyChoice(option, sheet);
        } else if (option.name == "--type") {
            failure = types.Add(option.value, sheet);
        } else if (option.name == "--password-file") {
            failure = ApplyPassword(option.value, sheet);
        }
        if (failure)
            return failure;
    }
    return std::nullopt;
}
