// The test's own way to the store its TempDataDir started: for the reads and writes a test
// makes around the code under test (which is handed the store through its workspace or its
// run). The store started last by a TempDataDir (or a test's own view of a data directory)
// that still holds it is the test's store.
#pragma once

#include <string>

#include "platform/Database.h"
#include "store/Store.h"

// The test's store; nullptr when no TempDataDir holds one.
Store* TestStoreOrNull();
// The test's store; throws DbError ("the database is not open") when there is none.
Store& TestStore();
// This thread's connection of the test's store; throws DbError when there is none.
Database& TestDb();
// The test's data directory; "" when there is no store.
const std::string& TestDataDirectory();

// For TempDataDir: store becomes the test's store; Forget ends it being it.
void RememberTestStore(Store* store);
void ForgetTestStore(const Store* store);
