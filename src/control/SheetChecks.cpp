// The checks of the settings sheet: lengths and numbers of the edits (with the usual
// wording of such messages), the title rules of page "General", and the acceptance check.
#include <algorithm>
#include <cctype>
#include <climits>
#include <filesystem>
#include <system_error>

#include "control/SheetState.h"
#include "control/Workspace.h"
#include "store/DataUnit.h"
#include "store/ProjectStore.h"

namespace {

constexpr int kMaxStartUrl = 254;
constexpr int kMaxDirectory = 260;
constexpr int kMaxTitle = 100;
constexpr int kMaxPictureFilter = 250;
constexpr int kMaxExtension = 10;
constexpr int kMaxFilterText = 255;
constexpr int kMaxCredential = 255;

// Characters, not bytes: the texts are UTF-8 and the edits count characters.
int CharacterCount(std::string_view text) {
    // UTF-8 continuation bytes have the bit pattern 10xxxxxx, so masking with 0xC0 gives 0x80 and
    // they are skipped: "é" is the bytes 0xC3 0xA9 and counts as one.
    return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// A text of exactly maxChars passes. The index matters for the fields that exist once per file
// type row.
std::optional<SheetFailure> Length(std::string_view text, int maxChars, SheetField field,
                                   int index = 0) {
    if (CharacterCount(text) <= maxChars)
        return std::nullopt;
    return SheetFailure{TooLongMessage(maxChars), field, index};
}

std::optional<SheetFailure> Number(std::string_view text, long long min, long long max,
                                   SheetField field) {
    if (auto message = CheckNumber(text, min, max))
        return SheetFailure{*message, field, 0};
    return std::nullopt;
}

bool StartsWithSqlite(std::string_view title) {
    constexpr std::string_view prefix = "sqlite_";
    if (title.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        // The cast matters because tolower is undefined for negative char values, which UTF-8
        // bytes can be. "SQLite_x" matches, while "sqlite" without the underscore is too short.
        if (std::tolower(static_cast<unsigned char>(title[i])) != prefix[i])
            return false;
    }
    return true;
}

// A failing look-up counts as "not found".
bool TitleInUse(const Workspace& workspace, std::string_view title) {
    bool exists = false;
    DataUnit([&] { exists = TitleExists(workspace.db(), title); });
    return exists;
}

std::optional<SheetFailure> CheckTitle(const Workspace& workspace, const SheetState& state,
                                       bool editMode) {
    if (auto failure = Length(state.title, kMaxTitle, SheetField::Title))
        return failure;
    // An edited project's own title is already in the database, so the look-up would reject it;
    // the rules for new titles are therefore skipped.
    if (editMode)
        return std::nullopt;
    if (TitleInUse(workspace, state.title)) {
        return SheetFailure{"This project already exists!", SheetField::Title, 0};
    }
    if (state.title.empty()) {
        return SheetFailure{"Project title should not be empty!", SheetField::Title, 0};
    }
    if (StartsWithSqlite(state.title)) {
        return SheetFailure{"Project title should not begin with \"sqlite_\"!", SheetField::Title,
                            0};
    }
    if (auto message = MasterTitleMessage(state.title))
        return SheetFailure{*message, SheetField::Title, 0};
    return std::nullopt;
}

// Page "General" field by field; withUse adds whether the start URL can be loaded and the
// download directory written to.
std::optional<SheetFailure> CheckGeneralFields(const Workspace& workspace, const SheetState& state,
                                               bool editMode, bool withUse) {
    if (auto failure = Length(state.startUrl, kMaxStartUrl, SheetField::StartUrl))
        return failure;
    // A read-only start URL cannot be corrected on the sheet, so whether it loads is not checked.
    if (withUse && !state.startUrlReadOnly) {
        if (auto failure = CheckStartUrl(state.startUrl))
            return failure;
    }
    if (auto failure =
            Length(state.downloadDirectory, kMaxDirectory, SheetField::DestinationPath)) {
        return failure;
    }
    // Tested before CheckDownloadDirectory, so an empty path gets its own message and does not
    // reach the file system check.
    if (state.downloadDirectory.empty()) {
        return SheetFailure{"Empty path is invalid!", SheetField::DestinationPath, 0};
    }
    if (withUse) {
        if (auto failure = CheckDownloadDirectory(state.downloadDirectory))
            return failure;
    }
    return CheckTitle(workspace, state, editMode);
}

// A maximum of 0 stores no maximum, so only a nonzero one bounds the minimum.
std::optional<SheetFailure> CheckSizeRange(const SheetState& state) {
    // An unticked box is stored as 0 whatever its text, so there is no range to compare.
    if (!state.minTicked || !state.maxTicked)
        return std::nullopt;
    // stoll throws on text that is no number or is too large, so both texts must have passed
    // Number first. That leaves digits with spaces around them and at most INT_MAX, and stoll
    // skips the leading spaces.
    const long long minimum = std::stoll(state.minKb);
    const long long maximum = std::stoll(state.maxKb);
    // Minimum 500 with maximum 100 fails, 500 with 500 passes, and 500 with maximum 0 passes too.
    if (maximum == 0 || minimum <= maximum)
        return std::nullopt;
    return SheetFailure{"Minimum size should not be larger than maximum size!", SheetField::MinKb,
                        0};
}

}  // namespace

std::optional<std::string> MasterTitleMessage(std::string_view title) {
    if (!IsMasterTableTitle(title))
        return std::nullopt;
    return "Project title should not be \"quorvane\"!";
}

std::string TooLongMessage(int maxChars) {
    return "Please enter no more than " + std::to_string(maxChars) + " characters.";
}

std::optional<std::string> CheckNumber(std::string_view text, long long min, long long max) {
    // Only spaces are trimmed, so " 12 " is read as 12, while a tab or a sign makes the text fail
    // as not a number.
    const auto first = text.find_first_not_of(' ');
    const auto last = text.find_last_not_of(' ');
    // A blank text has no first character and yields an empty view; without this case substr would
    // throw for npos.
    const std::string_view digits =
        first == std::string_view::npos ? std::string_view() : text.substr(first, last - first + 1);
    // all_of is true for an empty range, so emptiness has to be tested separately.
    const bool allDigits = !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) {
        return c >= '0' && c <= '9';
    });
    if (!allDigits)
        return "Please enter a positive integer.";
    long long value = 0;
    // Capping at LLONG_MAX / 20 after each digit keeps the next value * 10 + 9 from overflowing,
    // however many digits are typed. The cap is far above the limits used here, the largest being
    // INT_MAX, so a capped number still fails the range check.
    for (char c : digits)
        value = std::min<long long>(value * 10 + (c - '0'), LLONG_MAX / 20);
    if (value < min || value > max) {
        return "Please enter an integer between " + std::to_string(min) + " and " +
               std::to_string(max) + ".";
    }
    return std::nullopt;
}

std::optional<SheetFailure> CheckGeneralPage(const Workspace& workspace, const SheetState& state,
                                             bool editMode) {
    // With withUse false neither the start URL nor the directory is tried out; only the title
    // look-up goes beyond the typed values.
    return CheckGeneralFields(workspace, state, editMode, false);
}

std::optional<SheetFailure> CheckFileTypePage(const SheetState& state) {
    if (auto failure =
            Length(state.pictureFilterText, kMaxPictureFilter, SheetField::PictureFilterText)) {
        return failure;
    }
    // Each row's texts are checked even when the row is unticked, because ValuesToStore stores
    // them all.
    for (int row = 0; row < kSheetTypeRows; ++row) {
        if (auto failure =
                Length(state.extension[row], kMaxExtension, SheetField::Extension, row)) {
            return failure;
        }
        if (auto failure =
                Length(state.filterText[row], kMaxFilterText, SheetField::FilterText, row)) {
            return failure;
        }
    }
    // The text of an unticked size box is not checked, since it is not stored.
    if (state.maxTicked) {
        if (auto failure = Number(state.maxKb, 0, INT_MAX, SheetField::MaxKb))
            return failure;
    }
    if (state.minTicked) {
        if (auto failure = Number(state.minKb, 0, INT_MAX, SheetField::MinKb))
            return failure;
    }
    // Has to come last: it converts both size texts, which the checks above have shown to be
    // numbers.
    return CheckSizeRange(state);
}

std::optional<SheetFailure> CheckOptionPage(const SheetState& state) {
    if (auto failure = Number(state.maxDownloads, 1, 200, SheetField::SimulDownload)) {
        return failure;
    }
    if (auto failure = Number(state.depth, 0, 20000, SheetField::Depth))
        return failure;
    if (auto failure = Length(state.username, kMaxCredential, SheetField::UserName))
        return failure;
    return Length(state.password, kMaxCredential, SheetField::Password);
}

std::optional<SheetFailure> CheckWebPage(const SheetState& state) {
    if (auto failure = Number(state.hostConnections, 0, 200, SheetField::HostConnections))
        return failure;
    if (auto failure = Number(state.hostDelayMs, 0, 600000, SheetField::HostDelay))
        return failure;
    // Takes the error instead of an exception: a path that cannot be examined counts as a missing
    // file, and so does a directory.
    std::error_code error;
    if (!state.cookiesFile.empty() && !std::filesystem::is_regular_file(state.cookiesFile, error))
        return SheetFailure{"The cookies file does not exist!", SheetField::CookiesFile, 0};
    return std::nullopt;
}

std::optional<SheetFailure> CheckSheetPages(const Workspace& workspace, const SheetState& state,
                                            bool editMode) {
    if (auto failure = CheckGeneralPage(workspace, state, editMode))
        return failure;
    if (auto failure = CheckFileTypePage(state))
        return failure;
    if (auto failure = CheckOptionPage(state))
        return failure;
    return CheckWebPage(state);
}

std::optional<SheetFailure> AcceptanceFailure(const SheetState& state) {
    const auto firstTicked = std::find(state.typeTicked.begin(), state.typeTicked.end(), true);
    // Pictures alone are enough. Without them the other types must be on and at least one row
    // ticked; a ticked row does not count while otherTypes is off.
    if (!state.pictures && !(state.otherTypes && firstTicked != state.typeTicked.end()))
        return SheetFailure{"At least one file type choiced!", SheetField::FileTypes, 0};
    const bool allEmpty = std::all_of(state.extension.begin(), state.extension.end(),
                                      [](const std::string& e) { return e.empty(); });
    if (!state.pictures && allEmpty) {
        // firstTicked points at a row here: without pictures, the check above has already returned
        // when no row was ticked. With rows 2 and 4 ticked the index is 2.
        const auto row = static_cast<int>(firstTicked - state.typeTicked.begin());
        return SheetFailure{"Extension should not be empty!", SheetField::Extension, row};
    }
    return std::nullopt;
}

std::optional<std::string> AcceptanceCheck(const SheetState& state) {
    if (auto failure = AcceptanceFailure(state))
        return failure->message;
    return std::nullopt;
}

std::optional<SheetFailure> CheckSheetOnOk(const Workspace& workspace, const SheetState& state,
                                           bool editMode) {
    // Adds the use checks of the start URL and the directory, which CheckGeneralPage leaves out.
    if (auto failure = CheckGeneralFields(workspace, state, editMode, true))
        return failure;
    if (auto failure = CheckFileTypePage(state))
        return failure;
    if (auto failure = CheckOptionPage(state))
        return failure;
    if (auto failure = CheckWebPage(state))
        return failure;
    return AcceptanceFailure(state);
}
