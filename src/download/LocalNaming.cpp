#include "download/LocalNaming.h"

#include <utility>

#include "download/BeneathDirectory.h"
#include "download/ObjectPath.h"
#include "download/PathContainment.h"
#include "store/ProjectRecord.h"
#include "store/StoreFiles.h"

namespace {

std::string WithSlash(std::string_view directory) {
    std::string result(directory);
    if (result.empty() || result.back() != '/')
        result += '/';
    return result;
}

// The mirrored directory below the download directory: its segments joined by "/", each
// followed by one; "" for the top.
std::string RelativeDirectory(std::string_view directory) {
    std::string result;
    std::size_t start = 0;
    while (start < directory.size()) {
        std::size_t slash = directory.find('/', start);
        if (slash == std::string_view::npos)
            slash = directory.size();
        if (slash > start)
            result.append(directory.substr(start, slash - start)).append("/");
        start = slash + 1;
    }
    return result;
}

// A relative path as this file writes them: segments that are neither empty nor "." nor
// "..", no NUL byte.
bool IsPlainRelativePath(std::string_view relative) {
    return !relative.empty() && relative.find('\0') == std::string_view::npos &&
           EverySegment(relative, [](std::string_view segment) {
               return !segment.empty() && segment != "." && segment != "..";
           });
}

bool MayBeWritten(EntryKind kind) {
    return kind == EntryKind::Missing || kind == EntryKind::Regular;
}

}  // namespace

NamingOptions NamingOptionsOf(const ProjectRecord& project) {
    return NamingOptions{project.downloadDirectory, project.mirrorDirectories,
                         project.existingFiles};
}

LocalNames::LocalNames(NamingOptions options)
    : m_options(std::move(options)),
      m_root(WithSlash(m_options.downloadDirectory)),
      m_openDirectories(m_options.downloadDirectory) {}

void LocalNames::AddClaim(int row, const std::string& fullPath) {
    if (fullPath.empty() || m_rowPaths.contains(row) || m_owners.contains(fullPath))
        return;
    m_owners.emplace(fullPath, row);
    m_rowPaths.emplace(row, fullPath);
}

std::optional<LocalChoice> LocalNames::Claim(int row, std::string_view objectPath,
                                             std::string_view storedPath, std::string_view source) {
    if (m_options.downloadDirectory.empty())
        return std::nullopt;
    if (const auto own = OwnRelativePath(row, storedPath))
        return Reuse(row, *own, source, objectPath);
    const ObjectPathParts parts = SplitObjectPath(objectPath);
    if (!IsSafeObjectPath(parts))
        return std::nullopt;
    return ChooseNew(row, parts);
}

// The row's earlier path (this run's claim first, then the stored one) relative to the
// download directory, when it still lies below it and no other row owns it.
std::optional<std::string> LocalNames::OwnRelativePath(int row, std::string_view storedPath) const {
    const auto claimed = m_rowPaths.find(row);
    const std::string_view earlier = claimed != m_rowPaths.end() ? claimed->second : storedPath;
    if (earlier.size() <= m_root.size() || !earlier.starts_with(m_root))
        return std::nullopt;
    std::string relative(earlier.substr(m_root.size()));
    if (!IsPlainRelativePath(relative) || ClaimedByOther(row, relative))
        return std::nullopt;
    return relative;
}

// A file at the earlier path that was not started for the row came from elsewhere while the
// row waited (another project's download, the user's file): "save as another file" leaves
// it and takes a new name; overwrite and resume treat it as any file at their plain name.
std::optional<LocalChoice> LocalNames::Reuse(int row, const std::string& relative,
                                             std::string_view source, std::string_view objectPath) {
    if (IsForbidden(relative))
        return std::nullopt;
    // Overwrite and resume write the plain name this run chose whatever lies there now, and
    // nothing there can have been started for the row yet: the claim at its start of a row
    // claimed ahead of its slot need not look at the disk again.
    if (m_chosenThisRun.contains(row) && KeepsPlainNames())
        return Record(row, relative, false);
    const auto [directory, name] = SplitRelativePath(relative);
    const int dir = m_openDirectories.Open(std::string(directory));
    const EntryKind kind = dir >= 0 ? EntryAt(dir, std::string(name)) : EntryKind::Unknown;
    if (!MayBeWritten(kind))
        return std::nullopt;
    // A path this run chose, claimed again before its file exists (the scheduler claims the
    // rows that wait for a slot ahead), is still a fresh one: there is no file to continue.
    if (kind == EntryKind::Missing)
        return Record(row, relative, !m_chosenThisRun.contains(row));
    if (StartedForSource(LocalFilePath(m_options.downloadDirectory, relative), source))
        return Record(row, relative, true);
    if (KeepsPlainNames())
        return Record(row, relative, false);
    const ObjectPathParts parts = SplitObjectPath(objectPath);
    if (!IsSafeObjectPath(parts))
        return std::nullopt;
    return ChooseNew(row, parts);
}

std::optional<LocalChoice> LocalNames::ChooseNew(int row, const ObjectPathParts& parts) {
    const std::string directory =
        m_options.mirrorDirectories != 0 ? RelativeDirectory(parts.directory) : std::string();
    const std::string plain = parts.name + parts.extension;
    if (IsForbidden(directory + plain))
        return std::nullopt;
    const int dir = m_openDirectories.Open(directory);
    if (dir < 0)
        return std::nullopt;
    if (KeepsPlainNames() && !ClaimedByOther(row, directory + plain)) {
        if (!MayBeWritten(EntryAt(dir, plain)))
            return std::nullopt;
        m_chosenThisRun.insert(row);
        return Record(row, directory + plain, false);
    }
    const auto name = FreeName(dir, directory, parts);
    if (!name || IsForbidden(directory + *name))
        return std::nullopt;
    m_chosenThisRun.insert(row);
    return Record(row, directory + *name, false);
}

// The lowest numbered name that is neither in the directory nor claimed. The directory's
// listing may be older than the disk: the chosen name is checked once more, and a name
// found there meanwhile is only passed.
std::optional<std::string> LocalNames::FreeName(int directoryFd, const std::string& directory,
                                                const ObjectPathParts& parts) {
    DirectoryNames* names = NamesOf(directoryFd, directory);
    if (names == nullptr)
        return std::nullopt;
    std::uint64_t& k = names->NextNumber(parts.name, parts.extension);
    for (;; ++k) {
        std::string name = NumberedName(parts.name, k, parts.extension);
        if (names->Has(name) || m_owners.contains(m_root + directory + name))
            continue;
        const EntryKind kind = EntryAt(directoryFd, name);
        if (kind == EntryKind::Unknown)
            return std::nullopt;
        if (kind == EntryKind::Missing) {
            ++k;
            return name;
        }
        names->Add(name);
    }
}

DirectoryNames* LocalNames::NamesOf(int directoryFd, const std::string& directory) {
    auto found = m_directories.find(directory);
    if (found == m_directories.end()) {
        auto names = DirectoryNames::Read(directoryFd);
        if (!names)
            return nullptr;
        found = m_directories.emplace(directory, std::move(*names)).first;
    }
    return &found->second;
}

bool LocalNames::KeepsPlainNames() const {
    return m_options.existingFiles == OVERWRITE || m_options.existingFiles == RESUME;
}

bool LocalNames::ClaimedByOther(int row, const std::string& relative) const {
    const auto owner = m_owners.find(m_root + relative);
    return owner != m_owners.end() && owner->second != row;
}

// Outside the download directory (read lexically), or one of the database's own files. A
// plain file name decides nothing about the lexical test, so its answer is kept for each
// directory: the test reads both paths apart, and every claim asks.
bool LocalNames::IsForbidden(const std::string& relative) {
    const std::string full = m_root + relative;
    const auto [directory, name] = SplitRelativePath(relative);
    bool inside = false;
    if (IsPlainRelativePath(name)) {
        auto known = m_insideDirectories.find(std::string(directory));
        if (known == m_insideDirectories.end())
            known = m_insideDirectories
                        .emplace(std::string(directory),
                                 IsInsideDirectory(full, m_options.downloadDirectory))
                        .first;
        inside = known->second;
    } else {
        inside = IsInsideDirectory(full, m_options.downloadDirectory);
    }
    return !inside || IsStoreFile(full, m_options.dataDirectory);
}

LocalChoice LocalNames::Record(int row, const std::string& relative, bool ownFile) {
    const std::string full = m_root + relative;
    const auto earlier = m_rowPaths.find(row);
    if (earlier != m_rowPaths.end() && earlier->second != full)
        m_owners.erase(earlier->second);
    m_owners[full] = row;
    m_rowPaths[row] = full;
    const auto [directory, name] = SplitRelativePath(relative);
    const auto names = m_directories.find(std::string(directory));
    if (names != m_directories.end())
        names->second.Add(std::string(name));
    return LocalChoice{LocalFilePath(m_options.downloadDirectory, relative), ownFile};
}

std::optional<std::string> BuildLocalPath(std::string_view objectPath,
                                          const NamingOptions& options) {
    LocalNames names(options);
    const auto choice = names.Claim(0, objectPath, "", "");
    if (!choice)
        return std::nullopt;
    return choice->path.Full();
}
