// The in-memory copy of one master-table row (without its ID), and the two records that
// live for the whole program: the current project and the settings sheet's starting values.
#pragma once

#include <array>
#include <string>

struct ProjectRecord {
    std::string DefaultPath;
    std::string destinationpath;
    std::string title;
    int linkhead = 0;
    int linktail = 1;
    int filehead = 0;
    int filetail = 0;
    // File types 1 to 6 (index 0 is type 1): ifotherfileN, extnameN, fileNreletext.
    std::array<int, 6> ifotherfile{};
    std::array<std::string, 6> extname{};
    std::array<std::string, 6> filereletext{};
    int ifpicture = 0;
    int maximumsize = 0;
    int minimumsize = 0;
    int minimumwidth = 0;
    int minimumheight = 0;
    std::string picturereletext;
    int depth = 0;
    int simuldownload = 0;
    int scanlinks = 0;
    int ifsourcepath = 0;
    int ifoverwrite = 0;
    std::string username;
    std::string tpassword;
    int ifretryfailed = 0;
    std::string starturl;

    bool operator==(const ProjectRecord&) const = default;
};

// Link scope values of scanlinks; any other value acts as SCAN_ALL.
enum ScanScope : int { SCAN_ALL = 0, SCAN_SITE = 1, SCAN_SUBFOLDER = 2 };
// ifoverwrite values.
enum ExistingFile : int { SAVE_AS_OTHER = 0, OVERWRITE = 1, RESUME = 2 };

// Written only on the control thread, and only while no project runs; read by every
// thread of a run.
extern ProjectRecord g_CurrentProject;
extern ProjectRecord g_DefaultSettings;
