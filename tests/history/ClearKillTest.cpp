// A process that deletes the whole history is killed at random moments of the
// deletion; after every kill a start mounts the history and lists either every
// old snapshot or none, and nothing of the deletion is left beside the store.
#include "History.h"
#include "ReadyChild.h"
#include "support/HistoryTesting.h"
#include "support/TestMachine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using history_test::StartReadyChild;
using velmora::test::DropOptimizations;
using velmora::test::HistoryFolder;
using velmora::test::TestMachine;
using velmora::test::WriteHostFile;

constexpr int kOldSnapshots = 4;
// How the spread of the kills' delays follows the end of the deletion.
constexpr double kNarrower = 0.8;
constexpr double kWider = 1.25;
constexpr double kLeastSpread = 20;
constexpr DWORD kFirstMtu = 1000;

// The kills in CI; VELMORA_HISTORY_KILLS asks for a longer run.
int Kills() {
  const char* asked = std::getenv("VELMORA_HISTORY_KILLS");
  return asked != nullptr && std::atoi(asked) > 0 ? std::atoi(asked) : 60;
}

// Stores the old snapshots in the history that InitHistory mounted.
void StoreOldSnapshots() {
  for (int i = 0; i < kOldSnapshots; ++i) {
    HISTORY_EVENT event;
    event.Kind = HISTORY_KIND_OPTIMIZATION;
    event.MTU = kFirstMtu + static_cast<DWORD>(i);
    Optimizations->AddEvent(event);
  }
}

// The names in the program folder.
std::set<std::string> ProgramEntries(const TestMachine& machine) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(machine.Program)) names.insert(entry.path().filename().string());
  return names;
}

// How long one deletion of the old snapshots takes here, so that the kills
// spread over it.
std::chrono::microseconds ClearDuration() {
  TestMachine machine;
  HistoryFolder(machine);
  std::vector<HISTORY_EVENT> events;
  InitHistory(&events);
  StoreOldSnapshots();
  const auto start = std::chrono::steady_clock::now();
  ClearHistory();
  const auto took = std::chrono::steady_clock::now() - start;
  DropOptimizations();
  return std::chrono::duration_cast<std::chrono::microseconds>(took);
}

TEST(HistoryClearKillTest, KillAtAnyMomentOfDeleteAllLeavesTheOldHistoryOrAnEmptyOne) {
  // The delays spread from 0 to spread microseconds. A kill that leaves the
  // old history came before the deletion ended, one that leaves it empty
  // after: the spread follows the end, so that most kills fall inside.
  double spread = std::max(4.0 * static_cast<double>(ClearDuration().count()), kLeastSpread);
  TestMachine machine;
  HistoryFolder(machine);
  // Another process holds the lock while it uses the store.
  WriteHostFile(machine.Program / "historylock", std::string(4, '\0'));
  std::mt19937 random(20261216);
  int keptOld = 0, leftEmpty = 0;
  int cutShort = 0;  // kills that left more than the store and its lock file
  bool refill = true;
  for (int k = 0, kills = Kills(); k < kills; ++k) {
    SCOPED_TRACE("kill " + std::to_string(k + 1));
    if (refill) {
      std::vector<HISTORY_EVENT> events;
      InitHistory(&events);
      StoreOldSnapshots();
      DropOptimizations();
    }
    const pid_t child = StartReadyChild(HISTORY_CLEAR_CHILD, machine);
    ASSERT_GT(child, 0);
    usleep(static_cast<useconds_t>(std::uniform_real_distribution<double>(0, spread)(random)));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    if (ProgramEntries(machine) != std::set<std::string>{"history", "historylock"}) ++cutShort;

    std::vector<HISTORY_EVENT> events;
    try {
      InitHistory(&events);
    } catch (int code) {
      DropOptimizations();
      FAIL() << "the next start fails with " << code;
    }
    if (events.empty()) {
      ++leftEmpty;
      spread = std::max(spread * kNarrower, kLeastSpread);
    } else {
      ++keptOld;
      spread *= kWider;
      EXPECT_EQ(events.size(), static_cast<size_t>(kOldSnapshots));
      for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].RecordID, static_cast<int>(i + 1));
        EXPECT_EQ(events[i].MTU, kFirstMtu + static_cast<DWORD>(i));
      }
    }
    EXPECT_EQ(ProgramEntries(machine), (std::set<std::string>{"history", "historylock"}));
    refill = events.empty();
    DropOptimizations();
  }
  // The kills fell both before the deletion was done and after.
  EXPECT_GT(keptOld, 0);
  EXPECT_GT(leftEmpty, 0);
  RecordProperty("kept_old", keptOld);
  RecordProperty("left_empty", leftEmpty);
  RecordProperty("cut_short", cutShort);

  // The history goes on where the killed process left it.
  std::vector<HISTORY_EVENT> events;
  InitHistory(&events);
  HISTORY_EVENT event;
  Optimizations->AddEvent(event);
  LoadHistoryEvents();
  EXPECT_EQ(events.size(), refill ? 1u : kOldSnapshots + 1u);
  DropOptimizations();
}

}  // namespace
