// Where a downloaded file goes: the local path under the project's download directory,
// flat or mirroring the URL's directories, numbered names under "save as another file",
// and the run's claims, so that no two rows of a project end with the same local file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "download/DirectoryNames.h"
#include "download/LocalFile.h"
#include "download/RecentDirectories.h"

struct ProjectRecord;
struct ObjectPathParts;

struct NamingOptions {
    std::string downloadDirectory;  // the download directory, with or without a trailing "/"
    int mirrorDirectories = 0;      // nonzero: restore the source directories
    int existingFiles = 0;          // 0 save as another file, 1 overwrite, 2 resume
    // The data directory of the run's store: its database files are never written ("": none).
    std::string dataDirectory = {};
};

NamingOptions NamingOptionsOf(const ProjectRecord& project);

struct LocalChoice {
    LocalFilePath path;
    // The row's own path from an earlier claim: the worker continues that file, whatever
    // existingFiles says.
    bool ownFile = false;
};

// The local paths of one run's rows. A path that another row claims (in this run, or in an
// earlier one as the file table remembers) is never given to a second row: the second gets
// a numbered name, in every layout and mode. "Overwrite" and "resume" keep the plain name
// when no other row owns it; "save as another file" takes a name that is neither on disk
// nor claimed. Directories are read once per run, so a numbered name costs no probing, and the
// latest ones are kept open, so the next file of the same directory opens no level again.
class LocalNames {
  public:
    explicit LocalNames(NamingOptions options);

    // A path a row chose before (the file table's LocalPath); the first owner keeps it.
    void AddClaim(int row, const std::string& fullPath);

    // The row's local path, now claimed by it: its earlier path when that lies below the
    // download directory and no other row owns it, else a new one. May create the mirrored
    // directories. Nullopt when the file must not be downloaded: a "." or ".." segment, no
    // file name or no download directory, the database's own files, a level of the path
    // that is a symbolic link or cannot be made, an entry to be written that is not a
    // regular file. source is the SourceKey of the row's URL: a file at the earlier path
    // that was not started for it (somebody else's, put there while the row waited) is no
    // own file, and "save as another file" gives the row a new name instead.
    std::optional<LocalChoice> Claim(int row, std::string_view objectPath,
                                     std::string_view storedPath, std::string_view source);

    // The claims made while one lives check each directory kept open against its path once
    // (RecentDirectories' rounds): the scheduler makes each tick's claims in one round.
    class Round {
      public:
        explicit Round(LocalNames& names) : m_names(names) {
            m_names.m_openDirectories.BeginRound();
        }
        ~Round() { m_names.m_openDirectories.EndRound(); }
        Round(const Round&) = delete;
        Round& operator=(const Round&) = delete;

      private:
        LocalNames& m_names;
    };

  private:
    std::optional<std::string> OwnRelativePath(int row, std::string_view storedPath) const;
    std::optional<LocalChoice> Reuse(int row, const std::string& relative, std::string_view source,
                                     std::string_view objectPath);
    std::optional<LocalChoice> ChooseNew(int row, const ObjectPathParts& parts);
    std::optional<std::string> FreeName(int directoryFd, const std::string& directory,
                                        const ObjectPathParts& parts);
    DirectoryNames* NamesOf(int directoryFd, const std::string& directory);
    bool ClaimedByOther(int row, const std::string& relative) const;
    // Overwrite and resume keep a file's plain name whatever lies there.
    bool KeepsPlainNames() const;
    bool IsForbidden(const std::string& relative);
    LocalChoice Record(int row, const std::string& relative, bool ownFile);

    NamingOptions m_options;
    std::string m_root;                               // the download directory and "/"
    std::unordered_map<std::string, int> m_owners;    // full path -> row
    std::unordered_map<int, std::string> m_rowPaths;  // row -> full path
    std::unordered_map<std::string, DirectoryNames> m_directories;  // by relative directory
    // The rows whose path this run chose afresh (not one stored by an earlier run).
    std::unordered_set<int> m_chosenThisRun;
    // Whether a plain name in the relative directory lies inside the download directory.
    std::unordered_map<std::string, bool> m_insideDirectories;
    RecentDirectories m_openDirectories;
};

// The path one file gets when no row claims any: LocalNames for a single row.
std::optional<std::string> BuildLocalPath(std::string_view objectPath,
                                          const NamingOptions& options);
