/*
 * Carries parsed command-line options over into the settings sheet's state, in the order they were
 * given. Each option is tried as a flag, then as a text, and last as a choice, a type or a
 * password file. A repeated option overwrites its earlier value, except --type, which fills one
 * row after another. Only the password file can stop the walk with a message, and what was applied
 * before it stays in the sheet. SheetFailureMessage goes the other way and ties a failed sheet
 * check to the argument or option behind it.
 */
#include "cli/SheetOptions.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/AbsoluteDirectory.h"
#include "cli/OptionTable.h"

namespace {

// A password is at most 255 characters of up to four bytes each, and one newline.
constexpr size_t kMaxPasswordFileBytes = 1021;

// Closes the descriptor it owns.
class FileDescriptor {
  public:
    // Takes over the descriptor, including the -1 of a failed open, which valid() reports and the
    // destructor leaves alone.
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor a second time, so copying is ruled out.
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    bool valid() const { return m_fd >= 0; }
    int get() const { return m_fd; }

  private:
    int m_fd;
};

// The caller passes only --scope and --existing, so the else branch is --existing. A word without
// a match leaves the sheet's current value.
void ApplyChoice(const ParsedOption& option, SheetState& sheet) {
    if (option.name == "--scope") {
        sheet.linkScope = ScopeChoice(option.value).value_or(sheet.linkScope);
    } else {
        sheet.existingFiles = ExistingChoice(option.value).value_or(sheet.existingFiles);
    }
}

// "0" (or anything that reads as 0) unticks the box; anything else is left to the check.
void ApplySize(const std::string& value, bool& ticked, std::string& text) {
    text = value;
    // "0" and "00" hold nothing but zeros and untick the box; "10" ticks it because of the 1. An
    // empty value has no such character either, so it is ticked explicitly and the sheet's check
    // gets to see it.
    ticked = value.find_first_not_of("0 ") != std::string::npos || value.empty();
}

// Hands successive --type values to successive rows; m_next is the next free row and must live as
// long as the walk over the options.
class TypeRows {
  public:
    void Add(const std::string& value, SheetState& sheet) {
        // The first --type clears the rows the sheet came with, so the given types replace them
        // instead of joining them.
        if (m_next == 0)
            Reset(sheet);
        // Values beyond the last row are dropped, which keeps m_next usable as an index below.
        if (m_next == kSheetTypeRows)
            return;
        const TypeValue type = SplitTypeValue(value);
        sheet.typeTicked[m_next] = true;
        sheet.extension[m_next] = type.extension;
        sheet.filterText[m_next] = type.filter;
        sheet.otherTypes = true;
        ++m_next;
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
    // Each name maps to a member of the sheet and the value it gets, so opposite flags share one
    // member and the later one wins. The map is built once, on the first call.
    static const std::map<std::string, std::pair<bool SheetState::*, bool>> flags = {
        {"--pictures", {&SheetState::pictures, true}},
        {"--no-pictures", {&SheetState::pictures, false}},
        {"--restore-dirs", {&SheetState::restoreDirs, true}},
        {"--flat", {&SheetState::restoreDirs, false}},
        {"--retry-failed", {&SheetState::retryFailed, true}},
        {"--no-retry-failed", {&SheetState::retryFailed, false}},
        {"--make-default", {&SheetState::makeDefault, true}},
        {"--responsive-pictures", {&SheetState::responsivePictures, true}},
        {"--no-responsive-pictures", {&SheetState::responsivePictures, false}},
        {"--obey-robots", {&SheetState::obeyRobots, true}},
        {"--no-obey-robots", {&SheetState::obeyRobots, false}},
        {"--cookies", {&SheetState::cookies, true}},
        {"--no-cookies", {&SheetState::cookies, false}},
    };
    const auto found = flags.find(name);
    // Not a flag: false sends the caller on to ApplyText.
    if (found == flags.end())
        return false;
    sheet.*(found->second.first) = found->second.second;
    return true;
}

bool ApplyText(const ParsedOption& option, SheetState& sheet) {
    if (option.name == "--dir") {
        // An empty value stays empty instead of being turned into an absolute path.
        sheet.downloadDirectory = option.value.empty() ? "" : AbsoluteDirectory(option.value);
    } else if (option.name == "--picture-filter") {
        sheet.pictureFilter = !option.value.empty();
        sheet.pictureFilterText = option.value;
    } else if (option.name == "--downloads") {
        sheet.maxDownloads = option.value;
    } else if (option.name == "--depth") {
        sheet.depth = option.value;
    } else if (option.name == "--host-connections") {
        sheet.hostConnections = option.value;
    } else if (option.name == "--host-delay-ms") {
        sheet.hostDelayMs = option.value;
    } else if (option.name == "--cookies-file") {
        // With an error code, a path that cannot be made absolute is reported here rather than
        // thrown, and the text is kept as typed.
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(option.value, error);
        sheet.cookiesFile = error ? option.value : absolute.string();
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

// The result is the failure message, so nullopt means success, the reverse of ReadPasswordFile. On
// failure the sheet's password is untouched.
std::optional<std::string> ApplyPassword(const std::string& path, SheetState& sheet) {
    std::string error;
    const std::optional<std::string> password = ReadPasswordFile(path, error);
    if (!password)
        return "--password-file: " + path + ": " + error;
    sheet.password = *password;
    return std::nullopt;
}

// What set the edit a check is about: an argument or an option.
std::string_view SourceOf(SheetField field) {
    switch (field) {
        case SheetField::StartUrl:
            return "URL";
        case SheetField::DestinationPath:
            return "--dir";
        case SheetField::Title:
            return "TITLE";
        case SheetField::FileTypes:
            return "--pictures";
        case SheetField::PictureFilterText:
            return "--picture-filter";
        case SheetField::Extension:
        // One --type value fills both edits, so a complaint about either leads back to it.
        case SheetField::FilterText:
            return "--type";
        case SheetField::MaxKb:
            return "--max-kb";
        case SheetField::MinKb:
            return "--min-kb";
        case SheetField::SimulDownload:
            return "--downloads";
        case SheetField::Depth:
            return "--depth";
        case SheetField::UserName:
            return "--user";
        case SheetField::Password:
            return "--password-file";
        case SheetField::HostConnections:
            return "--host-connections";
        case SheetField::HostDelay:
            return "--host-delay-ms";
        case SheetField::CookiesFile:
            return "--cookies-file";
    }
    return {};
}

}  // namespace

std::optional<std::string> ReadPasswordFile(const std::string& path, std::string& error) {
    // Takes the error number as an argument, so errno is read at the call, before another library
    // call can change it.
    const auto fail = [&](int code) {
        error = std::strerror(code);
        return std::nullopt;
    };
    // O_CLOEXEC keeps the descriptor from programs started later, and O_NOCTTY keeps a terminal
    // device given as the path from becoming the controlling terminal.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!file.valid())
        return fail(errno);
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        return fail(errno);
    // Opening a directory for reading succeeds, so it has to be refused separately.
    if (S_ISDIR(info.st_mode))
        return fail(EISDIR);
    // Read a little more than any password may be long, so that an endless source such as
    // /dev/zero is refused instead of filling the memory.
    std::string content;
    char buffer[4096];
    // The test comes before each read, so content holds at most 1021 + 4096 = 5117 bytes when the
    // loop ends.
    while (content.size() <= kMaxPasswordFileBytes) {
        const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        // A signal cut the read short before it delivered data; it is simply repeated.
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
    // Only one newline goes, the one an editor leaves at the end: "pw\n\n" keeps its first. An
    // empty file gives an empty password, not an error.
    if (!content.empty() && content.back() == '\n')
        content.pop_back();
    return content;
}

std::optional<std::string> ApplySheetOptions(const std::vector<ParsedOption>& options,
                                             SheetState& sheet) {
    // Declared outside the loop, since it counts the rows filled so far.
    TypeRows types;
    for (const ParsedOption& option : options) {
        // ApplyText runs only when the name is not a flag. A name that no branch takes, such as
        // --no-run, passes without effect.
        if (ApplyFlag(option.name, sheet) || ApplyText(option, sheet))
            continue;
        if (option.name == "--scope" || option.name == "--existing") {
            ApplyChoice(option, sheet);
        } else if (option.name == "--type") {
            types.Add(option.value, sheet);
        } else if (option.name == "--password-file") {
            if (auto failure = ApplyPassword(option.value, sheet))
                return failure;
        }
    }
    return std::nullopt;
}

std::string SheetFailureMessage(const SheetFailure& failure) {
    // A message that starts with "Please enter" gets its source in front, so one about the depth
    // begins with "--depth: ". Messages about the cookies file get theirs whatever their wording;
    // the others are returned as they are.
    if (!failure.message.starts_with("Please enter") && failure.field != SheetField::CookiesFile)
        return failure.message;
    return std::string(SourceOf(failure.field)) + ": " + failure.message;
}
