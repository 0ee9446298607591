// The start link of a project (link row ID 1) before any run has walked it: while it is the
// only link, still pending, and no file has been found, the start URL can still be corrected.
#pragma once

#include <string_view>

class Database;

// True while the project's link table holds only its start link, still pending ("D"), and
// its file table only its placeholder row. Throws on a failure, as the project rows do.
bool StartLinkPending(Database& db, std::string_view title);
// The start link takes url, when it is still pending.
void SetStartLinkUrl(Database& db, std::string_view title, std::string_view url);
