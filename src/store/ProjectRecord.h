// The in-memory copy of one master-table row (without its ID).
#pragma once

#include <array>
#include <string>

// One of a project's file types: its columns are ifotherfileN, extnameN and fileNreletext.
struct FileType {
    int enabled = 0;
    std::string extension;
    std::string filterText;  // wanted only on pages whose text contains it; "" = any page

    bool operator==(const FileType&) const = default;
};

struct ProjectRecord {
    std::string DefaultPath;
    std::string downloadDirectory;
    std::string title;
    int linkhead = 0;
    int linktail = 1;
    int filehead = 0;
    int filetail = 0;
    // File types 1 to 6 (index 0 is type 1).
    std::array<FileType, 6> fileTypes{};
    int pictureFilter = 0;  // nonzero: pictures are wanted only where pictureFilterText applies
    int maximumKb = 0;      // file size limits in KiB; 0 = none
    int minimumKb = 0;
    int minimumWidth = 0;
    int minimumHeight = 0;
    std::string pictureFilterText;
    int depth = 0;
    int maxDownloads = 0;
    int linkScope = 0;
    int mirrorDirectories = 0;
    int existingFiles = 0;
    std::string username;
    std::string password;
    int retryFailed = 0;
    std::string startUrl;
    // Settings for today's web: columns appended to the master table.
    int responsivePictures = 0;  // nonzero: srcset, <picture> sources and lazy attributes too
    int obeyRobots = 0;          // nonzero: robots.txt is fetched and obeyed
    int hostConnections = 0;     // at most this many connections to one host; 0 = no limit
    int hostDelayMs = 0;         // at least this many ms between two requests to one host
    int cookies = 1;             // nonzero: the run keeps the cookies that sites set
    std::string cookiesFile;     // a cookies.txt read at the start of a run; "" = none

    bool operator==(const ProjectRecord&) const = default;
};

// Link scope values of linkScope; any other value acts as SCAN_ALL.
enum ScanScope : int { SCAN_ALL = 0, SCAN_SITE = 1, SCAN_SUBFOLDER = 2 };
// existingFiles values.
enum ExistingFile : int { SAVE_AS_OTHER = 0, OVERWRITE = 1, RESUME = 2 };
