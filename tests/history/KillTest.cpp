// A process that applies settings without end is killed at varied moments;
// after every kill the history store mounts, every listed snapshot reads
// back whole and the registry database is intact. A second run kills a
// process that only stores snapshots, so that most kills land inside the
// store's writing. A third run kills a process that mounts new stores over
// and over, so that kills land inside a first mount.
#include "Catalog.h"
#include "History.h"
#include "XFileSystem/XFSWrapper.h"
#include "ReadyChild.h"
#include "support/HistoryTesting.h"
#include "support/TestMachine.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <win/registry.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using history_test::StartReadyChild;
using velmora::test::DropOptimizations;
using velmora::test::HistoryFolder;
using velmora::test::TestMachine;
using velmora::test::WriteHostFile;

std::string IntegrityCheck(const TestMachine& machine) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open_v2((machine.Machine / "registry.db").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK) {
      result.clear();
      while (sqlite3_step(statement) == SQLITE_ROW)
        result += reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return result;
}

// The kills in CI; VELMORA_HISTORY_KILLS asks for a longer run.
int Kills() {
  const char* asked = std::getenv("VELMORA_HISTORY_KILLS");
  return asked != nullptr && std::atoi(asked) > 0 ? std::atoi(asked) : 50;
}

// Whether a child has stored a snapshot whole, within a generous bound.
bool WaitForTheFirstSnapshot(const TestMachine& machine) {
  for (int i = 0; i < 6000; ++i) {
    if (std::filesystem::exists(machine.Program / "stored")) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

struct KillRun {
  size_t Listed = 0;   // snapshots listed after the last kill
  size_t Damaged = 0;  // records left incomplete by a kill, summed over the kills
};

// Kills the child in this mode after a random delay of up to maxDelay
// microseconds, and checks the store and the registry after each kill.
KillRun RunKills(TestMachine& machine, const char* mode, int maxDelay) {
  const std::string folder = HistoryFolder(machine);
  WriteHostFile(machine.Program / "historylock", std::string(4, '\0'));
  std::mt19937 random(20261216);
  std::uniform_int_distribution<int> delay(0, maxDelay);
  // The machine is in use before the first kill: a kill that comes before the
  // child's first registry call would otherwise leave no database to check.
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  RegCloseKey(key);
  KillRun run;
  for (int k = 0, kills = Kills(); k < kills; ++k) {
    SCOPED_TRACE("kill " + std::to_string(k + 1));
    const pid_t child = StartReadyChild(HISTORY_CHILD, machine, {mode});
    EXPECT_GT(child, 0);
    if (child <= 0) return run;
    // Left to the random delays alone, every kill could land before the
    // first snapshot on a slow machine: the last kill then waits for one.
    if (k + 1 == kills && run.Listed == 0) {
      EXPECT_TRUE(WaitForTheFirstSnapshot(machine));
    }
    usleep(static_cast<useconds_t>(delay(random)));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));

    GOptimizations history(folder);
    HISTORY_EVENT event;
    std::vector<int> ids;
    for (history.GetFirstEvent(event); event.Found == 1; history.GetNextEvent(event)) {
      ids.push_back(event.RecordID);
      HISTORY_EVENT again;
      history.GetEvent(event.RecordID, again);
      EXPECT_EQ(again.Kind, HISTORY_KIND_OPTIMIZATION);
      EXPECT_EQ(again.Time, event.Time);
      EXPECT_EQ(again.MTU, event.MTU);
      EXPECT_STREQ(again.RegisteredOwner.Buffer, event.RegisteredOwner.Buffer);
      EXPECT_STREQ(again.LegalNoticeText.Buffer, event.LegalNoticeText.Buffer);
    }
    for (size_t i = 1; i < ids.size(); ++i) EXPECT_LT(ids[i - 1], ids[i]);
    EXPECT_GE(ids.size(), run.Listed);
    const size_t stored = static_cast<size_t>(history.Store->RecordCount());
    if (stored > ids.size() + run.Damaged) ++run.Damaged;
    run.Listed = ids.size();
    // Only applying touches the registry.
    if (std::string(mode) == "apply") {
      const std::string integrity = IntegrityCheck(machine);
      EXPECT_EQ(integrity, "ok");
      if (integrity != "ok") return run;
    }
  }
  return run;
}

// The history goes on where the killed processes left it.
void ExpectApplyGoesOn(size_t listed) {
  std::vector<HISTORY_EVENT> events;
  InitHistory(&events);
  EXPECT_EQ(events.size(), listed);
  OPTIMIZATION_DATA data;
  data.MTU = 1400;
  ApplySettings(data, HISTORY_KIND_OPTIMIZATION);
  EXPECT_EQ(events.size(), listed + 1);
  DropOptimizations();
}

TEST(HistoryKillTest, ApplyKilledAtAnyMomentLeavesStoreAndRegistryWhole) {
  TestMachine machine;
  const KillRun run = RunKills(machine, "apply", 60000);
  EXPECT_GT(run.Listed, 0u);
  ExpectApplyGoesOn(run.Listed);
  RecordProperty("snapshots", static_cast<int>(run.Listed));
  RecordProperty("damaged", static_cast<int>(run.Damaged));
}

TEST(HistoryKillTest, StoringKilledAtAnyMomentLeavesEveryListedSnapshotWhole) {
  TestMachine machine;
  const KillRun run = RunKills(machine, "record", 5000);
  EXPECT_GT(run.Listed, 0u);
  ExpectApplyGoesOn(run.Listed);
  RecordProperty("snapshots", static_cast<int>(run.Listed));
  RecordProperty("damaged", static_cast<int>(run.Damaged));
}

// Whatever a first mount left when it was killed, the next mount works and
// the store it gives takes a snapshot as record 1.
TEST(HistoryKillTest, FirstMountKilledAtAnyMomentLeavesAStoreTheNextMountUses) {
  TestMachine machine;
  const std::string folder = HistoryFolder(machine);
  const std::filesystem::path host = machine.Program / "history";
  std::mt19937 random(20261217);
  std::uniform_int_distribution<int> delay(0, 2000);
  for (int k = 0, kills = Kills(); k < kills; ++k) {
    SCOPED_TRACE("kill " + std::to_string(k + 1));
    const auto emptyFolder = [&host] {
      std::error_code ec;
      for (const auto& entry : std::filesystem::directory_iterator(host, ec))
        std::filesystem::remove(entry.path(), ec);
    };
    emptyFolder();
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      if (write(ready[1], "r", 1) != 1) _exit(1);
      for (;;) {
        try {
          GOptimizations mounted(folder);
        } catch (...) {
        }
        emptyFolder();
      }
    }
    close(ready[1]);
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    usleep(static_cast<useconds_t>(delay(random)));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);

    GOptimizations history(folder);
    HISTORY_EVENT event;
    event.Kind = HISTORY_KIND_OPTIMIZATION;
    history.AddEvent(event);
    HISTORY_EVENT read;
    history.GetFirstEvent(read);
    EXPECT_EQ(read.RecordID, 1);
    history.GetNextEvent(read);
    EXPECT_EQ(read.Found, 0);
  }
}

}  // namespace
