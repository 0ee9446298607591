// Where a downloaded file goes: the local path under the project's download directory,
// flat or mirroring the URL's directories, and numbered names under "save as another file".
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct ProjectRecord;

struct NamingOptions {
    std::string destinationpath;  // the download directory, with or without a trailing "/"
    int ifsourcepath = 0;         // nonzero: restore the source directories
    int ifoverwrite = 0;          // 0 save as another file, 1 overwrite, 2 resume
};

NamingOptions NamingOptionsOf(const ProjectRecord& project);

// The local path for a file's object path; may create the mirrored directories. Nullopt
// when the path would not stay inside the download directory (a "." or ".." segment, no
// file name, no download directory) or would name the database's own files (a download
// directory that is the data directory): such a file is not downloaded.
std::optional<std::string> BuildLocalPath(std::string_view objectPath,
                                          const NamingOptions& options);

// "Save as another file" in the flat layout picks the first free numbered name; creating
// that file at once keeps a second file of the same name from picking it too. True when
// the file was created here (so it can be removed again if its download never starts).
bool ReserveLocalFile(const std::string& localPath);
