// Two processes on one machine: changes are seen at once, and a writer killed
// in the middle of its work leaves a sound database.
#include "ChildProcess.h"
#include "support/TestMachine.h"

#include <windows.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using registry_test::Child;
using registry_test::RunChild;
using registry_test::Start;
using velmora::test::TestMachine;

LONG GetDword(const char* subkey, const char* name, DWORD& number) {
  HKEY key = nullptr;
  LONG rc = RegOpenKeyExA(HKEY_CURRENT_USER, subkey, 0, KEY_READ, &key);
  if (rc != ERROR_SUCCESS) return rc;
  DWORD size = sizeof number;
  rc = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&number), &size);
  RegCloseKey(key);
  return rc;
}

TEST(RegistryProcesses, AForkedChildUsesAConnectionOfItsOwn) {
  TestMachine machine;
  DWORD number = 0;
  ASSERT_EQ(GetDword("Software", "Missing", number), ERROR_FILE_NOT_FOUND);  // the parent is connected
  const pid_t pid = fork();
  if (pid == 0) {
    HKEY key = nullptr;
    DWORD value = 7;
    LONG rc = RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Forked", 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (rc == ERROR_SUCCESS)
      rc = RegSetValueExA(key, "Value", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    _exit(rc == ERROR_SUCCESS ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The parent's connection still works and sees the child's change.
  ASSERT_EQ(GetDword("Software\\Forked", "Value", number), ERROR_SUCCESS);
  EXPECT_EQ(number, 7u);
}

TEST(RegistryProcesses, AChangeIsSeenByTheOtherProcessAtOnce) {
  TestMachine machine;
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Shared", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const DWORD mine = 41;
  ASSERT_EQ(RegSetValueExA(key, "FromParent", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&mine), 4), ERROR_SUCCESS);
  // This process keeps its handle and connection open meanwhile.
  EXPECT_EQ(RunChild(machine, {"get", "Shared", "FromParent"}), std::make_pair(0, std::string("41\n")));

  for (DWORD round = 1; round <= 3; ++round) {
    ASSERT_EQ(RunChild(machine, {"set", "Shared", "FromChild", std::to_string(round)}).first, 0);
    DWORD number = 0;
    ASSERT_EQ(GetDword("Shared", "FromChild", number), ERROR_SUCCESS);
    EXPECT_EQ(number, round);
  }
  RegCloseKey(key);
}

// Reads between two changes of another process see each change at the very
// next call, through the same handle.
TEST(RegistryProcesses, ReadsThroughAnOpenHandleSeeEveryChangeOfAnotherProcess) {
  TestMachine machine;
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Watched", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const auto values = [key] {
    DWORD count = 0;
    EXPECT_EQ(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr,
                               nullptr, nullptr),
              ERROR_SUCCESS);
    return count;
  };
  for (DWORD round = 1; round <= 3; ++round) {
    EXPECT_EQ(values(), round - 1);
    EXPECT_EQ(values(), round - 1);
    ASSERT_EQ(RunChild(machine, {"set", "Watched", "v" + std::to_string(round), std::to_string(round)}).first, 0);
    EXPECT_EQ(values(), round);
    DWORD number = 0;
    DWORD size = sizeof number;
    EXPECT_EQ(RegQueryValueExA(key, ("v" + std::to_string(round)).c_str(), nullptr, nullptr,
                               reinterpret_cast<BYTE*>(&number), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(number, round);
  }
  RegCloseKey(key);
}

TEST(RegistryProcesses, AWriterKilledMidWriteLeavesAUsableDatabase) {
  TestMachine machine;
  for (int round = 0; round < 3; ++round) {
    Child child = Start(machine, {"loop", "Busy"});
    ASSERT_GT(child.Pid, 0);
    char ready[6] = {};
    ASSERT_EQ(read(child.Output, ready, 6), 6);
    usleep(static_cast<useconds_t>(5000 + round * 20000));
    kill(child.Pid, SIGKILL);
    int status = 0;
    waitpid(child.Pid, &status, 0);
    close(child.Output);
    ASSERT_TRUE(WIFSIGNALED(status));

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((machine.Machine / "registry.db").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "ok");
    sqlite3_finalize(stmt);
    sqlite3_close(db);

    const DWORD number = 100 + round;
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Busy", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "after", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4), ERROR_SUCCESS);
    DWORD values = 0;
    ASSERT_EQ(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                               nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_GE(values, 2u);
    RegCloseKey(key);
  }
}

TEST(RegistryProcesses, AWriteLockHeldPastTheBusyWaitFailsTheWriteWithRegistryIoFailed) {
  TestMachine machine;
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Held", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const DWORD number = 5;
  ASSERT_EQ(RegSetValueExA(key, "Before", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4), ERROR_SUCCESS);
  Child holder = Start(machine, {"hold"});
  ASSERT_GT(holder.Pid, 0);
  char held[5] = {};
  ASSERT_EQ(read(holder.Output, held, 5), 5);

  EXPECT_EQ(RegSetValueExA(key, "During", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4),
            ERROR_REGISTRY_IO_FAILED);
  // Readers are not held up by a writer.
  DWORD stored = 0;
  EXPECT_EQ(GetDword("Held", "Before", stored), ERROR_SUCCESS);
  EXPECT_EQ(stored, number);
  registry_test::Stop(holder);

  EXPECT_EQ(RegSetValueExA(key, "After", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4), ERROR_SUCCESS);
  EXPECT_EQ(GetDword("Held", "During", stored), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
}

}  // namespace
