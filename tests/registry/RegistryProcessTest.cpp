// Two processes on one machine: changes are seen at once, and a writer killed
// in the middle of its work leaves a sound database.
#include "ChildProcess.h"
#include "support/TestMachine.h"

#include <platform/Machine.h>
#include <windows.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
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

// The last program to end closes its connection, which copies the log into
// the database and removes it: the next program's first call has no log to
// read through.
TEST(RegistryProcesses, TheLastProgramToEndLeavesNoLog) {
  TestMachine machine;
  ASSERT_EQ(RunChild(machine, {"set", "Ended", "v", "5"}).first, 0);
  EXPECT_FALSE(std::filesystem::exists(machine.Machine / "registry.db-wal"));
  DWORD number = 0;
  ASSERT_EQ(GetDword("Ended", "v", number), ERROR_SUCCESS);
  EXPECT_EQ(number, 5u);
}

// What this process read of a key, and so may answer from memory, is not
// given again once another process has deleted the key and made one of the
// same name.
TEST(RegistryProcesses, ReadsOfAKeyThatAnotherProcessDeletedGiveKeyDeleted) {
  TestMachine machine;
  ASSERT_EQ(RunChild(machine, {"set", "Renewed", "v", "1"}).first, 0);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Renewed", 0, KEY_READ, &key), ERROR_SUCCESS);
  char name[16];
  BYTE data[16];
  const auto reads = [&] {
    DWORD nameSize = sizeof name, dataSize = sizeof data, count = 0;
    return std::vector<LONG>{
        RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr,
                         nullptr, nullptr),
        RegEnumValueA(key, 0, name, &nameSize, nullptr, nullptr, data, &dataSize),
        RegQueryValueExA(key, "v", nullptr, nullptr, data, &dataSize),
    };
  };
  ASSERT_EQ(reads(), std::vector<LONG>(3, ERROR_SUCCESS));
  ASSERT_EQ(reads(), std::vector<LONG>(3, ERROR_SUCCESS));

  ASSERT_EQ(RunChild(machine, {"renew", "Renewed", "v", "2"}).first, 0);
  EXPECT_EQ(reads(), std::vector<LONG>(3, ERROR_KEY_DELETED));
  RegCloseKey(key);
  DWORD number = 0;
  ASSERT_EQ(GetDword("Renewed", "v", number), ERROR_SUCCESS);
  EXPECT_EQ(number, 2u);
}

// Another process stores 1, 2, 3 ... in "a" and each time then in "b": a
// reader that reads "b" and then "a" never finds "a" behind, and sees the
// last of them once the writer is done.
TEST(RegistryProcesses, AReaderNeverSeesAnEarlierStateAfterALaterOne) {
  TestMachine machine;
  ASSERT_EQ(RunChild(machine, {"set", "Counted", "a", "0"}).first, 0);
  ASSERT_EQ(RunChild(machine, {"set", "Counted", "b", "0"}).first, 0);
  const DWORD kLast = 1500;
  Child writer = Start(machine, {"count", "Counted", std::to_string(kLast)});
  ASSERT_GT(writer.Pid, 0);
  // The writer prints nothing: its output ends when it does.
  const auto writing = [&writer] {
    pollfd end{writer.Output, POLLIN, 0};
    return poll(&end, 1, 0) == 0;
  };
  DWORD a = 0, b = 0, seen = 0, reads = 0;
  while (seen < kLast && writing()) {
    ASSERT_EQ(GetDword("Counted", "b", b), ERROR_SUCCESS);
    ASSERT_EQ(GetDword("Counted", "a", a), ERROR_SUCCESS);
    ASSERT_GE(a, b) << "after " << reads << " reads";
    ASSERT_GE(b, seen) << "after " << reads << " reads";
    seen = b;
    ++reads;
  }
  EXPECT_EQ(registry_test::Wait(writer), 0);
  ASSERT_EQ(GetDword("Counted", "a", a), ERROR_SUCCESS);
  EXPECT_EQ(a, kLast);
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

// SQLite starts its log over once a checkpoint has copied 1000 pages of 4 KiB
// and no process still reads an older state; twice that is a log that was
// started over.
const uintmax_t kLogBound = 8u << 20;

// A process that has read the registry and then makes no call holds nothing
// open, so another process's commits do not pile up in the log.
TEST(RegistryProcesses, AnIdleProcessThatHasReadLeavesTheLogBounded) {
  TestMachine machine;
  ASSERT_EQ(RunChild(machine, {"set", "Watched", "Value", "1"}).first, 0);
  Child idle = Start(machine, {"idle", "Watched", "Value"});
  ASSERT_GT(idle.Pid, 0);
  ASSERT_EQ(registry_test::ReadLine(idle.Output), "1");

  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Watched", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  // Each commit adds at least one page to the log: 5000 pages unless it is
  // started over.
  for (DWORD number = 2; number < 5002; ++number)
    ASSERT_EQ(RegSetValueExA(key, "Value", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4), ERROR_SUCCESS);
  RegCloseKey(key);
  const uintmax_t size = std::filesystem::file_size(machine.Machine / "registry.db-wal");
  registry_test::Stop(idle);
  EXPECT_LT(size, kLogBound);
}

// Processes whose first registry call on a new machine comes at the same
// moment all find the registry usable: while one of them sets up the
// database's log, the others wait as for any other busy database.
TEST(RegistryProcesses, FirstCallsOfSeveralProcessesOnANewMachineAllSucceed) {
  const int kRounds = 100;
  const int kProcesses = 4;
  for (int round = 0; round < kRounds; ++round) {
    TestMachine machine;
    ASSERT_TRUE(platform::EnsureMachine());
    ASSERT_FALSE(std::filesystem::exists(machine.Machine / "registry.db"));
    int go[2];
    ASSERT_EQ(pipe2(go, O_CLOEXEC), 0);
    std::vector<Child> children;
    for (int p = 0; p < kProcesses; ++p)
      children.push_back(Start(machine, {"first", "First", "p" + std::to_string(p), std::to_string(p)}, go[0]));
    for (Child& child : children) {
      ASSERT_GT(child.Pid, 0);
      ASSERT_EQ(registry_test::ReadLine(child.Output), "waiting");
    }
    // Every helper waits for the end of its input: closing it starts them all.
    close(go[0]);
    close(go[1]);
    for (int p = 0; p < kProcesses; ++p)
      EXPECT_EQ(registry_test::Wait(children[p]), 0) << "round " << round << ", process " << p;
    for (int p = 0; p < kProcesses; ++p) {
      DWORD number = 100;
      EXPECT_EQ(GetDword("First", ("p" + std::to_string(p)).c_str(), number), ERROR_SUCCESS);
      EXPECT_EQ(number, static_cast<DWORD>(p));
    }
  }
}

}  // namespace
