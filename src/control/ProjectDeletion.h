// Dropping a project: its link table, its file table, its reasons table and its master rows. Each
// step is a data unit of its own, so a table that is already missing does not keep the rest from
// being dropped. Nothing is dropped while a thread of a run still works on the store.
#pragma once

#include <string_view>

class Store;

// True when no master row with this title is left afterwards; false for the master table's
// name, which is never dropped.
bool DropProject(Store& store, std::string_view title);
