// The project rows of the master table and each project's two tables. Every function runs
// on the connection it is given (the calling thread's connection of the store) and throws
// DbError on a failure, so that the caller's data unit decides what is abandoned;
// LoadProjectByTitle is a data unit of its own, on the calling thread's connection of store.
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/ProjectRecord.h"

class Database;
class Store;

// Template rows of the master table, addressed by ID.
constexpr int kDefaultsRowID = 0;
constexpr int kBackgroundRowID = 2;
constexpr int kTemplateRowCount = 3;

// The master table's own name, "quorvane" in any letter case, which the template rows hold as
// their title. It is no project title: every look-up by title passes over it, and no project
// may take it.
bool IsMasterTableTitle(std::string_view title);

// Copies the row whose title equals title (compared as the table names compare: ASCII case
// folded) into record. Nonzero when found; 0 leaves record unchanged (also on any error).
int LoadProjectByTitle(Store& store, ProjectRecord& record, std::string_view title);

// Recomputes the queue counters of the project title: queued (pending links and files) and
// downloaded (files done). Throws on the first failure; the counters keep the values reached
// so far.
void CountQueues(Database& db, std::string_view title, std::atomic<int>& queued,
                 std::atomic<int>& downloaded);

// The template or project row of that ID. Throws when it is missing.
ProjectRecord ReadMasterRowByID(Database& db, int id);
// Number of rows of the master table (3 means: no project).
int MasterRowCount(Database& db);
// Every function below that takes a title addresses project rows only, never a template row.

// The project titles in ID order (rows after the three template rows).
std::vector<std::string> ProjectTitles(Database& db);
// True when a project row holds this title.
bool TitleExists(Database& db, std::string_view title);

// Appends a master row with record's values and ID = highest ID + 1; DefaultPath is carried
// over from the row with the highest ID. Returns the new ID.
int AppendMasterRow(Database& db, const ProjectRecord& record);
// Overwrites every column of the row with record's title, except ID and DefaultPath.
void UpdateMasterRow(Database& db, const ProjectRecord& record);
// Template row 0 takes depth, maxDownloads, linkScope, mirrorDirectories, existingFiles,
// retryFailed and the six web settings (responsivePictures .. cookiesFile).
void StoreAsDefaults(Database& db, const ProjectRecord& record);
// Deletes the master rows whose title equals title.
void DeleteMasterRows(Database& db, std::string_view title);

// Creates the link table with its start link (ID 1), the file table with its placeholder
// row "first" (ID 0) and an empty reasons table (ReasonTable.h).
void CreateProjectTables(Database& db, std::string_view title, std::string_view startUrl);
void DropLinkTable(Database& db, std::string_view title);
void DropFileTable(Database& db, std::string_view title);

// The background picture path kept in template row 2 ("" for none).
std::string ReadBackgroundPath(Database& db);
void WriteBackgroundPath(Database& db, std::string_view path);
