// The calling thread's connection to the open store, for the code that does not yet get
// its Store handed in.
#pragma once

#include "platform/Database.h"
#include "store/Store.h"

// This thread's connection of the open store (opened on its first use); throws DbError when
// no store is open or the connection cannot be opened (so a data unit ends).
Database& Connection();
