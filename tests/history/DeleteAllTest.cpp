// Delete-all as the program folder sees it: a start after a Delete-all that
// was cut short at any of its steps finds the old history or an empty one and
// nothing else; a history folder that is a link is replaced without touching
// what it leads to; and the deletion waits for the store's lock.
#include "History.h"
#include "XFunc/ControlAccess.h"
#include "support/HistoryTesting.h"
#include "support/LockWaiters.h"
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
#include <vector>

namespace {

namespace fs = std::filesystem;
using velmora::test::DropOptimizations;
using velmora::test::FolderContent;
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

}  // namespace
