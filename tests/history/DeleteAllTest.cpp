// Delete-all as the program folder sees it: a start after a Delete-all that
// was cut short at any of its steps finds the old history or an empty one and
// nothing else; a history folder that is a link is replaced without touching
// what it leads to; the deletion waits for the store's lock; and a program
// that goes on after another one's Delete-all uses the store that the next
// start reads.
#include "Catalog.h"
#include "History.h"
#include "ReadyChild.h"
#include "XFunc/ControlAccess.h"
#include "support/HistoryTesting.h"
#include "support/LockWaiters.h"
#include "support/SettingsTesting.h"
#include "support/TestMachine.h"

#include <platform/Paths.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;
using history_test::StartReadyChild;
using velmora::test::Describe;
using velmora::test::DropOptimizations;
using velmora::test::FolderContent;
using velmora::test::RegistrySettings;
using velmora::test::ThrownText;
using velmora::test::TestMachine;
using velmora::test::WaitForLockWaiter;
using velmora::test::WriteHostFile;

constexpr int kOldSnapshots = 2;

// A store with that many snapshots in the host folder.
void MakeStore(const fs::path& folder, int snapshots) {
  fs::create_directories(folder);
  GOptimizations store(platform::WindowsPath(folder).value());
  for (int i = 0; i < snapshots; ++i) {
    HISTORY_EVENT event;
    event.MTU = 1000 + static_cast<DWORD>(i);
    store.AddEvent(event);
  }
}

class DeleteAll : public ::testing::Test {
 protected:
  ~DeleteAll() override { DropOptimizations(); }

  fs::path Host(const std::string& name) const { return Machine.Program / name; }

  std::set<std::string> ProgramEntries() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(Machine.Program))
      names.insert(entry.path().filename().string());
    return names;
  }

  TestMachine Machine;
  std::vector<HISTORY_EVENT> Events;
};

// The program folder as a Delete-all left it when it was cut short.
struct CutShort {
  const char* Name;
  std::function<void(const fs::path& program)> Leave;
  size_t Listed;  // the old snapshots, or none
};

void PrintTo(const CutShort& state, std::ostream* out) { *out << state.Name; }

class CutShortDeleteAll : public DeleteAll, public ::testing::WithParamInterface<CutShort> {};

TEST_P(CutShortDeleteAll, NextStartFindsTheOldHistoryOrAnEmptyOneAndNothingElse) {
  WriteHostFile(Host("historylock"), std::string(4, '\0'));
  GetParam().Leave(Machine.Program);
  InitHistory(&Events);
  ASSERT_EQ(Events.size(), GetParam().Listed);
  for (size_t i = 0; i < Events.size(); ++i) EXPECT_EQ(Events[i].MTU, 1000 + i);
  EXPECT_EQ(ProgramEntries(), (std::set<std::string>{"history", "historylock"}));

  HISTORY_EVENT event;
  Optimizations->AddEvent(event);
  LoadHistoryEvents();
  ASSERT_EQ(Events.size(), GetParam().Listed + 1);
  EXPECT_EQ(Events.back().RecordID, static_cast<int>(GetParam().Listed + 1));
}

INSTANTIATE_TEST_SUITE_P(
    Steps, CutShortDeleteAll,
    ::testing::Values(
        CutShort{"WhileTheFreshStoreWasMade",
                 [](const fs::path& p) {
                   MakeStore(p / "history", kOldSnapshots);
                   fs::create_directories(p / "history.new");
                   WriteHostFile(p / "history.new" / "fsclsize", std::string(5, '\0'));
                 },
                 kOldSnapshots},
        CutShort{"AfterTheOldStoreWasSetAside",
                 [](const fs::path& p) {
                   MakeStore(p / "history.old", kOldSnapshots);
                   MakeStore(p / "history.new", 0);
                 },
                 0},
        CutShort{"WhileTheOldStoreWasRemoved",
                 [](const fs::path& p) {
                   MakeStore(p / "history.old", kOldSnapshots);
                   fs::remove(p / "history.old" / "fs");
                   MakeStore(p / "history", 0);
                 },
                 0},
        CutShort{"WithTheOldStoreSetAsideAndNoFreshOne",
                 [](const fs::path& p) {
                   MakeStore(p / "history.old", kOldSnapshots);
                 },
                 kOldSnapshots}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(DeleteAll, LinkedHistoryIsReplacedAndWhatItLeadsToStays) {
  const fs::path users = Machine.Root / "users-folder";
  MakeStore(users, kOldSnapshots);
  WriteHostFile(users / "mine.txt", "the user's own file");
  fs::create_directory_symlink(users, Host("history"));
  const auto before = FolderContent(users);

  InitHistory(&Events);
  EXPECT_EQ(Events.size(), static_cast<size_t>(kOldSnapshots));
  ClearHistory();
  EXPECT_TRUE(Events.empty());
  EXPECT_EQ(FolderContent(users), before);
  EXPECT_FALSE(fs::is_symlink(Host("history")));
  EXPECT_EQ(fs::file_size(Host("history") / "fs"), 0u);
  EXPECT_EQ(ProgramEntries(), std::set<std::string>{"history"});
}

TEST_F(DeleteAll, StartWithALeftoverThatCannotBeRemovedMountsTheHistory) {
  MakeStore(Host("history"), kOldSnapshots);
  // A host file whose name holds a backslash cannot be deleted by its Windows path.
  const fs::path stuck = Host("history.old") / "stuck\\file";
  fs::create_directories(stuck.parent_path());
  WriteHostFile(stuck, "x");
  InitHistory(&Events);
  EXPECT_EQ(Events.size(), static_cast<size_t>(kOldSnapshots));
  EXPECT_TRUE(fs::exists(stuck));
}

TEST_F(DeleteAll, WaitsUntilAnotherProcessGivesTheStoresLockBack) {
  MakeStore(Host("history"), kOldSnapshots);
  WriteHostFile(Host("historylock"), std::string(4, '\0'));
  InitHistory(&Events);
  const auto before = FolderContent(Machine.Program);
  // Another handle's lock stands for another process's, as the locks are per handle.
  ControlAccess other(Machine.ProgramWinPath() + "historylock", 0);
  ASSERT_TRUE(other.Lock(0));

  std::atomic<bool> deleted = false;
  std::thread deleting([&] {
    ClearHistory();
    deleted = true;
  });
  EXPECT_TRUE(WaitForLockWaiter(Host("historylock"), [&] { return deleted.load(); }))
      << "the deletion did not wait for the lock";
  EXPECT_EQ(FolderContent(Machine.Program), before);
  other.Unlock();
  deleting.join();
  EXPECT_TRUE(Events.empty());
  EXPECT_EQ(fs::file_size(Host("history") / "fs"), 0u);
}

// One program goes on after another program, on the same program folder,
// deleted the history and ended.
struct AfterAnothersDeleteAll {
  const char* Name;
  bool LockFile;  // the lock file of an installed program, or none
  bool Restore;   // Restore of the entry listed before, else Apply
};

void PrintTo(const AfterAnothersDeleteAll& step, std::ostream* out) { *out << step.Name; }

class DeleteAllOfAnotherProgram : public DeleteAll, public ::testing::WithParamInterface<AfterAnothersDeleteAll> {};

// What the list tells of each event.
using Listed = std::tuple<int, int, int32_t, DWORD>;
std::vector<Listed> Listing(const std::vector<HISTORY_EVENT>& events) {
  std::vector<Listed> listed;
  for (const HISTORY_EVENT& e : events) listed.emplace_back(e.RecordID, e.Kind, e.Time, e.MTU);
  return listed;
}

TEST_P(DeleteAllOfAnotherProgram, ApplyAndRestoreUseAndListTheStoreThatANewStartReads) {
  if (GetParam().LockFile) WriteHostFile(Host("historylock"), std::string(4, '\0'));
  fs::create_directories(Host("history"));
  InitHistory(&Events);
  OPTIMIZATION_DATA before;
  before.MTU = 1500;
  before.ClassicShell = 1;
  ApplySettings(before, HISTORY_KIND_OPTIMIZATION);
  ASSERT_EQ(Events.size(), 1u);

  const pid_t other = StartReadyChild(HISTORY_CLEAR_CHILD, Machine, {"end"});
  ASSERT_GT(other, 0);
  int status = 0;
  ASSERT_EQ(waitpid(other, &status, 0), other);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other program's Delete-all failed";

  OPTIMIZATION_DATA after;
  after.MTU = 1400;
  if (GetParam().Restore) {
    // The entry went with the other program's Delete-all.
    const std::string registry = Describe(RegistrySettings());
    EXPECT_EQ(ThrownText([&] { RestoreHistoryEvent(Events.front().RecordID); }), "History event doesn't exist");
    EXPECT_EQ(Describe(RegistrySettings()), registry);
    // As the window does after the failure.
    LoadHistoryEvents();
    EXPECT_TRUE(Events.empty());
  } else {
    ApplySettings(after, HISTORY_KIND_OPTIMIZATION);
    EXPECT_EQ(RegistrySettings().MTU, after.MTU);
    ASSERT_EQ(Events.size(), 1u);
    EXPECT_EQ(Events[0].RecordID, 1);
    EXPECT_EQ(Events[0].MTU, before.MTU);
  }

  GOptimizations nextStart(Machine.ProgramWinPath() + "history");
  std::vector<HISTORY_EVENT> read;
  HISTORY_EVENT event;
  for (nextStart.GetFirstEvent(event); event.Found == 1; nextStart.GetNextEvent(event)) read.push_back(event);
  EXPECT_EQ(Listing(Events), Listing(read));
}

INSTANTIATE_TEST_SUITE_P(
    Actions, DeleteAllOfAnotherProgram,
    ::testing::Values(AfterAnothersDeleteAll{"Apply", true, false}, AfterAnothersDeleteAll{"Restore", true, true},
                      AfterAnothersDeleteAll{"ApplyWithoutLockFile", false, false},
                      AfterAnothersDeleteAll{"RestoreWithoutLockFile", false, true}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
