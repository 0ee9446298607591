// The values of the project settings sheet as plain data, and the checks that need no
// window: the page checks, the acceptance check after OK, and the mapping onto the master
// columns. The desktop sheet and the command line fill a SheetState and validate it here
// with the same page checks; the desktop sheet adds, when OK is pressed, whether the start
// URL can be loaded and the download directory written to (CheckSheetOnOk).
#pragma once

#include <array>
#include <atomic>
#include <optional>
#include <string>
#include <string_view>

#include "store/ProjectRecord.h"

constexpr int kSheetTypeRows = 5;

// Every control of the four pages ("General", "File type", "Option", "Web").
class Workspace;

struct SheetState {
    // General
    std::string startUrl;
    // The start URL edit is read-only: edit mode once a run has walked the project's start
    // link, since the links found from it are the crawl's.
    bool startUrlReadOnly = false;
    std::string downloadDirectory;
    std::string title;
    // File type
    bool pictures = false;
    bool pictureFilter = false;  // the pictures' "Filter text" check box
    std::string pictureFilterText;
    bool otherTypes = false;
    std::array<bool, kSheetTypeRows> typeTicked{};
    std::array<std::string, kSheetTypeRows> extension{};
    std::array<std::string, kSheetTypeRows> filterText{};
    bool maxTicked = false;
    std::string maxKb = "0";  // number edits hold text, as typed
    bool minTicked = false;
    std::string minKb = "0";
    // Option
    std::string maxDownloads = "20";
    std::string depth = "2";
    std::string username;
    std::string password;
    int linkScope = SCAN_SITE;      // 0..2, the radio group "Scan links"
    int existingFiles = OVERWRITE;  // 0..2, the radio group "If a matching file exists..."
    bool restoreDirs = false;
    bool retryFailed = false;
    bool makeDefault = false;  // "Make these settings the default" (not stored)
    // Web
    bool responsivePictures = false;    // "Responsive and lazy pictures"
    bool obeyRobots = false;            // "Obey robots.txt"
    std::string hostConnections = "0";  // per host "at most N connections", 0 = no limit
    std::string hostDelayMs = "0";      // per host "at least D ms between requests"
    bool cookies = true;                // "Keep cookies"
    std::string cookiesFile;            // a cookies.txt read at the start of a run; "" = none
};

// Sets the workspace's edit flag (1 exactly while the Settings command of the managing
// dialog runs) for the lifetime of the Settings command, whatever its outcome.
class EditSettingsScope {
  public:
    explicit EditSettingsScope(std::atomic<int>& flag) : m_flag(flag) { m_flag = 1; }
    ~EditSettingsScope() { m_flag = 0; }
    EditSettingsScope(const EditSettingsScope&) = delete;
    EditSettingsScope& operator=(const EditSettingsScope&) = delete;

  private:
    std::atomic<int>& m_flag;
};

// The sheet's starting values. New mode: URL "http://", directory = dataDirectory + "/files",
// empty title, everything else from defaults (template row 0). Edit mode: the record's own
// values, the start URL read-only. The derived check boxes follow the record: "Filter text"
// with "Pictures" and a filter text, "Other types" with any type, the size boxes with
// nonzero sizes; "Make these settings the default" is unticked.
SheetState InitialSheetState(const ProjectRecord& defaults, bool editMode,
                             const std::string& dataDirectory);

// Which control a failed check points at (to focus it).
enum class SheetField {
    StartUrl,
    DestinationPath,
    Title,
    FileTypes,  // the "Pictures" box: no file type is chosen
    PictureFilterText,
    Extension,   // index: the row 0..4
    FilterText,  // index: the row 0..4
    MaxKb,
    MinKb,
    SimulDownload,
    Depth,
    UserName,
    Password,
    HostConnections,
    HostDelay,
    CookiesFile,
};

struct SheetFailure {
    std::string message;
    SheetField field;
    int index = 0;
    bool operator==(const SheetFailure&) const = default;
};

// The checks of page "General", in order: start URL length, directory length and
// "Empty path is invalid!", title length, then in new mode only "This project already
// exists!" (the look-up counts as "not found" when it fails), "Project title should not be
// empty!", titles that SQLite reserves for itself ("sqlite_..." in any case), and the master
// table's name ("Project title should not be \"quorvane\"!", in any case).
std::optional<SheetFailure> CheckGeneralPage(const Workspace& workspace, const SheetState& state,
                                             bool editMode);
// The message for the master table's name as a title (nullopt for any other title).
std::optional<std::string> MasterTitleMessage(std::string_view title);
// Page "File type": text lengths, the two size numbers (only when their box is ticked) and,
// when both are ticked, a minimum no larger than the maximum.
std::optional<SheetFailure> CheckFileTypePage(const SheetState& state);
// Page "Option": the two numbers (1..200, 0..20000) and the credential lengths.
std::optional<SheetFailure> CheckOptionPage(const SheetState& state);
// Page "Web": the two numbers (0..200, 0..600000) and a cookies file that exists when one is
// given ("The cookies file does not exist!").
std::optional<SheetFailure> CheckWebPage(const SheetState& state);
// The four pages in order: what pressing OK on each page in turn would report first.
std::optional<SheetFailure> CheckSheetPages(const Workspace& workspace, const SheetState& state,
                                            bool editMode);

// The number check of an edit that takes an unsigned whole number:
// "Please enter a positive integer." when text is not one, "Please enter an integer between
// MIN and MAX." when it is out of range; nullopt when it is fine.
std::optional<std::string> CheckNumber(std::string_view text, long long min, long long max);
// The message of a text longer than its edit allows: "Please enter no more than N characters."
std::string TooLongMessage(int maxChars);

// After OK: "At least one file type choiced!" / "Extension should not be empty!"; nullopt
// when the sheet may be stored.
std::optional<std::string> AcceptanceCheck(const SheetState& state);
// The same check, pointing at the control to correct: the "Pictures" box, or the extension
// of the first ticked type.
std::optional<SheetFailure> AcceptanceFailure(const SheetState& state);

// A start URL the crawl can load: not empty, and either an http, https or ftp URL with a host
// or an existing local file (a path or a file: URL).
std::optional<SheetFailure> CheckStartUrl(std::string_view url);
// A download directory the downloads can be written to: an existing directory this program
// may write in, or a missing one whose nearest existing parent is such a directory. The
// message names the path and the reason. Nothing is created.
std::optional<SheetFailure> CheckDownloadDirectory(const std::string& path);
// Everything the desktop sheet checks when OK is pressed, in the order of its fields: page
// "General" with the start URL (when it can be edited) and the download directory's use,
// then pages "File type", "Option" and "Web", then the acceptance check. The sheet stays open on
// a failure, with what was typed, so the command after it finds nothing to reject.
std::optional<SheetFailure> CheckSheetOnOk(const Workspace& workspace, const SheetState& state,
                                           bool editMode);

// The master columns to store (ID and DefaultPath are left to the command). The numbers
// must have passed their checks.
ProjectRecord ValuesToStore(const SheetState& state);
