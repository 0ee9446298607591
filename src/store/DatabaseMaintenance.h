// Keeping the database file in shape: creating it, turning a new file into its encrypted
// form, and compacting it (Compact Data). All of it runs on the control thread while no
// project runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class Store;

enum DatabaseCheck : int { DATABASE_EXISTS = 1, DATABASE_CREATED = 2 };

// 1 when the database file of the data directory exists; 2 when it did not and its creation
// (an empty, unencrypted file) was attempted.
int CheckDatabase(const std::string& dataDirectory);

// The first free name of QJfenn.tmp, QJfenn1.tmp ... QJfenn9999.tmp in the data directory;
// nullopt when all 10000 are taken.
std::optional<std::string> ChooseTemporaryName(const std::string& dataDirectory);

// True for the names of compaction's temporary copies and their companions: QJfenn.tmp,
// QJfenn1.tmp ... QJfenn9999.tmp, each alone or followed by -journal, -wal or -shm.
bool IsCompactionTemporary(std::string_view name);

// Removes what killed compactions left in the data directory: the files (and symbolic links)
// whose names IsCompactionTemporary accepts; directories and every other name stay. The
// caller makes sure that no compaction is writing there: it holds the run lock, which every
// compaction holds.
void RemoveStaleTemporaries(const std::string& dataDirectory);

// Encrypts a newly created file with the database password (before the store has a
// connection). Silent on failure: the file then stays as it was.
void CompactNewDatabase(const std::string& dataDirectory);

// The bytes the database file takes on disk (its write-ahead log included) before and after
// a compaction.
struct CompactedSizes {
    std::uintmax_t before = 0;
    std::uintmax_t after = 0;
    bool operator==(const CompactedSizes&) const = default;
};

// Compact Data: removes stale temporaries in the store's data directory, closes every
// connection of the store (refused, with nothing changed, while one is in use), writes a
// compacted encrypted copy and puts it in place of the database file; the connections open
// again on their next use. Silent on failure. The sizes when the compacted copy replaced the
// file, nullopt otherwise. The caller holds the run lock, and no thread of a run works on the
// store.
std::optional<CompactedSizes> CompactDatabase(Store& store);
