// The registry's write-ahead log on a test's machine.
#pragma once

#include "support/TestMachine.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

namespace velmora::test {

// Copies the log into the database and empties it, as a checkpoint of
// another program may, so that the log grows from its start again.
inline void EmptyRegistryLog(const TestMachine& machine) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((machine.Machine / "registry.db").c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  ASSERT_EQ(std::filesystem::file_size(machine.Machine / "registry.db-wal"), 0u);
}

}  // namespace velmora::test
