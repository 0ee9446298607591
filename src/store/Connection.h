// The open store (the program's one Store, which its main owns) and the calling thread's
// connection of it: the accessor the front ends' control code uses. The engine threads reach
// the store through their run, and the store's functions take the connection they work on.
#pragma once

#include <string>

#include "platform/Database.h"
#include "store/Store.h"

// The open store; nullptr when there is none.
Store* CurrentStore();
// The open store; throws DbError ("the database is not open") when there is none.
Store& OpenStore();

// The data directory of the open store; "" when there is none.
const std::string& DataDirectory();

// This thread's connection of the open store (opened on its first use); throws DbError when
// no store is open or the connection cannot be opened (so a data unit ends).
Database& Connection();
