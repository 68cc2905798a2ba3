// Apply, Restore and Delete-all end to end: the history store in the program
// folder, the registry of the test machine and the main window's list.
#include "Catalog.h"
#include "History.h"
#include "XFileSystem/XFSWrapper.h"
#include "support/HistoryTesting.h"
#include "support/SettingsTesting.h"
#include "support/StoreChains.h"
#include "support/TestMachine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using velmora::test::Describe;
using velmora::test::DropOptimizations;
using velmora::test::HistoryFolder;
using velmora::test::ReadHostFile;
using velmora::test::RegistrySettings;
using velmora::test::SharedClusters;
using velmora::test::ThrownText;
using velmora::test::TestMachine;
using velmora::test::WriteHostFile;

// The text RestoreHistoryEvent throws, as ThrownText reads it, when an id, or an id with time and
// kind, names no stored event.
const char* const kNoEvent = "History event doesn't exist";

// What a registry without any of the settings reads as.
OPTIMIZATION_DATA Nothing() { return OPTIMIZATION_DATA(); }

// Settings that read back as written: every flag on, every number set.
OPTIMIZATION_DATA AllOn(DWORD base) {
  // Starts from the defaults, so any field the macros do not list stays as Nothing() has it.
  OPTIMIZATION_DATA d;
#define VELMORA_ON(f) d.f = 1;
  // Sets every flag that VELMORA_FLAGS lists to 1.
  VELMORA_FLAGS(VELMORA_ON)
  DWORD n = base;
// Numbers count up from base in VELMORA_NUMBERS order: AllOn(100) gives 100, 101, 102 and so on,
// so snapshots made from different bases differ.
#define VELMORA_SET(f) d.f = n++;
  VELMORA_NUMBERS(VELMORA_SET)
  d.RegisteredOwner = "Owner " + std::to_string(base);
  d.RegisteredOrganization = "Firm";
  d.LegalNoticeCaption = "Notice";
  d.LegalNoticeText = "Read this";
  return d;
}

// Members are built before the constructor body runs, so the machine and its history folder exist
// when InitHistory mounts the store and binds Events.
struct CatalogTest : ::testing::Test {
  CatalogTest() { InitHistory(&Events); }
  // Unmounts the store the catalog functions share, so each test starts without it.
  ~CatalogTest() override { DropOptimizations(); }

  std::vector<int> Ids() const {
    std::vector<int> ids;
    for (const HISTORY_EVENT& e : Events) ids.push_back(e.RecordID);
    return ids;
  }

  TestMachine Machine;
  // HistoryFolder creates the folder; without it the mount fails with 16, as CatalogStartTest
  // shows.
  std::string Folder = HistoryFolder(Machine);
  // The host path of the store's files, read byte for byte to show that a failing call wrote
  // nothing.
  fs::path Host = Machine.Program / "history";
  // The list the catalog functions refill after each call; it is passed to InitHistory.
  std::vector<HISTORY_EVENT> Events;
};

TEST_F(CatalogTest, FirstApplyStoresRecordOneOfKindOneWithTheStateBeforeIt) {
  EXPECT_TRUE(Events.empty());
  const OPTIMIZATION_DATA a = AllOn(100);
  ApplySettings(a, HISTORY_KIND_OPTIMIZATION);
  ASSERT_EQ(Ids(), std::vector<int>{1});
  EXPECT_EQ(Events[0].Kind, HISTORY_KIND_OPTIMIZATION);
  EXPECT_EQ(Events[0].Found, 1);
  // A snapshot holds the state before its Apply, here none of the settings.
  EXPECT_EQ(Describe(Events[0]), Describe(Nothing()));
  EXPECT_EQ(Describe(RegistrySettings()), Describe(a));
}

TEST_F(CatalogTest, TwoAppliesStoreTwoSnapshotsEachWithTheStateBeforeIt) {
  const OPTIMIZATION_DATA a = AllOn(100);
  OPTIMIZATION_DATA b = AllOn(200);
  // Changed so the second Apply also turns a flag off, unsets a number and empties a text.
  b.ClassicShell = 0;
  b.MTU = VALUE_NOT_SET;
  b.RegisteredOwner = "";
  ApplySettings(a, HISTORY_KIND_OPTIMIZATION);
  ApplySettings(b, HISTORY_KIND_OPTIMIZATION);
  ASSERT_EQ(Ids(), (std::vector<int>{1, 2}));
  EXPECT_EQ(Describe(Events[0]), Describe(Nothing()));
  EXPECT_EQ(Describe(Events[1]), Describe(a));
  // The times follow the order of the Applies.
  EXPECT_LE(Events[0].Time, Events[1].Time);
  // Turning settings off or unsetting them is written too, since the registry reads back b
  // exactly.
  EXPECT_EQ(Describe(RegistrySettings()), Describe(b));
}

TEST_F(CatalogTest, RestoreStoresTheCurrentStateAsKindZeroThenWritesTheRecord) {
  const OPTIMIZATION_DATA a = AllOn(100);
  ApplySettings(a, HISTORY_KIND_OPTIMIZATION);
  // Restoring record 1 first saves the current state, a, as record 2 of kind restore, and then
  // writes record 1's empty snapshot.
  RestoreHistoryEvent(1);
  ASSERT_EQ(Ids(), (std::vector<int>{1, 2}));
  EXPECT_EQ(Events[1].Kind, HISTORY_KIND_RESTORE);
  EXPECT_EQ(Describe(Events[1]), Describe(a));
  // A menu delay that is not set is written as its default text "400".
  OPTIMIZATION_DATA restored = Nothing();
  // An unset menu delay comes back as 400, the default text the restore writes.
  restored.MenuShowDelay = 400;
  EXPECT_EQ(Describe(RegistrySettings()), Describe(restored));
}

TEST_F(CatalogTest, RestoreOfAnIdThatHoldsNoEventThrowsAndChangesNothing) {
  const OPTIMIZATION_DATA a = AllOn(100);
  ApplySettings(a, HISTORY_KIND_OPTIMIZATION);
  ApplySettings(AllOn(300), HISTORY_KIND_OPTIMIZATION);
  const std::string store = ReadHostFile(Host / "fs") + ReadHostFile(Host / "xidbata");
  const std::string before = Describe(RegistrySettings());
  // Id 0 lies below the first record and 3 past the last.
  for (int id : {0, 3}) {
    EXPECT_EQ(ThrownText([&] { RestoreHistoryEvent(id); }), kNoEvent) << id;
    // The store's two files are unchanged byte for byte.
    EXPECT_EQ(ReadHostFile(Host / "fs") + ReadHostFile(Host / "xidbata"), store) << id;
    EXPECT_EQ(Describe(RegistrySettings()), before) << id;
    EXPECT_EQ(Ids(), (std::vector<int>{1, 2})) << id;
  }
}

// The list's entry is restored only while its id holds it: another
// program's Delete-all and Apply may have stored another event under the id.
TEST_F(CatalogTest, RestoreOfAListedEventWritesItOnlyWhileItsIdHoldsIt) {
  ApplySettings(AllOn(100), HISTORY_KIND_OPTIMIZATION);
  ApplySettings(AllOn(300), HISTORY_KIND_OPTIMIZATION);
  // Record 2 holds AllOn(100), the state before the second Apply.
  const HISTORY_EVENT listed = Events[1];
  ASSERT_EQ(listed.Kind, HISTORY_KIND_OPTIMIZATION);
  const std::string store = ReadHostFile(Host / "fs") + ReadHostFile(Host / "xidbata");
  const std::string before = Describe(RegistrySettings());
  struct Stale {
    const char* Name;
    int Id;
    int32_t Time;
    uint8_t Kind;
  };
  // Each stale entry differs from the listed one in exactly one of time, kind or id.
  for (const Stale& stale : {Stale{"EarlierTime", 2, listed.Time - 1, listed.Kind},
                             Stale{"LaterTime", 2, listed.Time + 1, listed.Kind},
                             Stale{"OtherKind", 2, listed.Time, HISTORY_KIND_RESTORE},
                             Stale{"NoRecord", 3, listed.Time, listed.Kind}}) {
    // The three-argument restore must match id, time and kind together.
    EXPECT_EQ(ThrownText([&] { RestoreHistoryEvent(stale.Id, stale.Time, stale.Kind); }), kNoEvent) << stale.Name;
    EXPECT_EQ(ReadHostFile(Host / "fs") + ReadHostFile(Host / "xidbata"), store) << stale.Name;
    EXPECT_EQ(Describe(RegistrySettings()), before) << stale.Name;
    EXPECT_EQ(Ids(), (std::vector<int>{1, 2})) << stale.Name;
  }

  // The exact entry restores: AllOn(300) is saved as record 3, and record 2's AllOn(100) is
  // written.
  RestoreHistoryEvent(listed.RecordID, listed.Time, listed.Kind);
  ASSERT_EQ(Ids(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Events[2].Kind, HISTORY_KIND_RESTORE);
  EXPECT_EQ(Describe(Events[2]), Describe(AllOn(300)));
  EXPECT_EQ(Describe(RegistrySettings()), Describe(AllOn(100)));
}

TEST_F(CatalogTest, StoreThatCannotBeWrittenFailsTheApplyBeforeAnySettingIsWritten) {
  // The test needs a device on which every write fails.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const OPTIMIZATION_DATA a = AllOn(100);
  ApplySettings(a, HISTORY_KIND_OPTIMIZATION);
  // Every write to the data file now fails, as on a full disk.
  DropOptimizations();
  fs::remove(Host / "fs");
  // fs now points at /dev/full, where every write fails.
  fs::create_symlink("/dev/full", Host / "fs");
  // Remounting reads the store again over the new fs.
  InitHistory(&Events);
  // Record 1 is not in fs any more: the mount takes it out of use.
  EXPECT_TRUE(Events.empty());

  bool failed = false;
  try {
    ApplySettings(AllOn(200), HISTORY_KIND_OPTIMIZATION);
  } catch (int) {
    failed = true;
  }
  EXPECT_TRUE(failed);
  // The registry still holds a, so the store write is tried before any setting is written.
  EXPECT_EQ(Describe(RegistrySettings()), Describe(a));
  EXPECT_EQ(Optimizations->Store->State, 3);
  // Record 1 went away with the old fs.
  EXPECT_EQ(ThrownText([] { RestoreHistoryEvent(1); }), kNoEvent);
  EXPECT_EQ(Describe(RegistrySettings()), Describe(a));
}

TEST_F(CatalogTest, ClearHistoryLeavesAFreshStoreAndTheNextApplyIsRecordOne) {
  ApplySettings(AllOn(100), HISTORY_KIND_OPTIMIZATION);
  ApplySettings(AllOn(200), HISTORY_KIND_OPTIMIZATION);
  ClearHistory();
  EXPECT_TRUE(Events.empty());
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(Host)) files.push_back(entry.path().filename().string());
  std::sort(files.begin(), files.end());
  // Clearing leaves these six files in place, with fs empty.
  EXPECT_EQ(files, (std::vector<std::string>{"fs", "fsclsize", "fsinf0", "xidbata", "xidrbata", "xtdata"}));
  EXPECT_EQ(fs::file_size(Host / "fs"), 0u);
  ApplySettings(AllOn(300), HISTORY_KIND_OPTIMIZATION);
  // Ids start again at 1.
  ASSERT_EQ(Ids(), std::vector<int>{1});
  // The new record holds AllOn(200), the state the registry had before this Apply.
  EXPECT_EQ(Describe(Events[0]), Describe(AllOn(200)));
}

TEST_F(CatalogTest, ClearHistoryThatFailsKeepsTheListAndTheStoreAndLaterClearsWork) {
  ApplySettings(AllOn(100), HISTORY_KIND_OPTIMIZATION);
  // A leftover of an earlier Delete-all that cannot be removed by its Windows path.
  const fs::path stuck = Machine.Program / "history.old" / "stuck\\file";
  fs::create_directories(stuck.parent_path());
  WriteHostFile(stuck, "x");
  // Clearing fails with this text while the leftover stays.
  EXPECT_EQ(ThrownText([] { ClearHistory(); }), "History cannot be cleared");
  // The list and the store are kept after the failed clear.
  EXPECT_EQ(Ids(), std::vector<int>{1});
  // Applying still works on the old store.
  ApplySettings(AllOn(200), HISTORY_KIND_OPTIMIZATION);
  EXPECT_EQ(Ids(), (std::vector<int>{1, 2}));
  EXPECT_EQ(Describe(RegistrySettings()), Describe(AllOn(200)));
  // Once the leftover is gone, clearing succeeds.
  fs::remove(stuck);
  ClearHistory();
  EXPECT_TRUE(Events.empty());
  ApplySettings(AllOn(300), HISTORY_KIND_OPTIMIZATION);
  EXPECT_EQ(Ids(), std::vector<int>{1});
}

TEST_F(CatalogTest, OneCorruptedRecordIsLeftOutOfTheListAtStart) {
  for (DWORD base : {100, 200, 300}) ApplySettings(AllOn(base), HISTORY_KIND_OPTIMIZATION);
  // Unmounts before fs is edited on the host.
  DropOptimizations();
  // Record 2's start cluster claims fewer bytes than its payload needs.
  std::string data = ReadHostFile(Host / "fs");
  // fs grows by 532 bytes per Apply (five Applies give 5 × 532 in the cut test), so offset 532 +
  // 16 lies inside record 2's bytes; four bytes there are overwritten.
  data.replace(532 + 16, 4, std::string("\x10\0\0\0", 4));
  WriteHostFile(Host / "fs", data);
  InitHistory(&Events);
  // Record 2 is dropped, and record 3 keeps its own snapshot, AllOn(200).
  EXPECT_EQ(Ids(), (std::vector<int>{1, 3}));
  EXPECT_EQ(Describe(Events[1]), Describe(AllOn(200)));
  // The dropped record cannot be restored.
  EXPECT_EQ(ThrownText([] { RestoreHistoryEvent(2); }), kNoEvent);
  // Clearing works even with the damaged record present.
  ClearHistory();
  EXPECT_TRUE(Events.empty());
}

// fs cut on the border of record 4: records 4 and 5 are lost, and each
// Apply after it adds one snapshot to the list, never a lost id holding the
// new snapshot again.
TEST_F(CatalogTest, ACutDataFileListsEachSnapshotOnceAndKeepsTheWholeOnes) {
  for (DWORD base : {100, 200, 300, 400, 500}) ApplySettings(AllOn(base), HISTORY_KIND_OPTIMIZATION);
  DropOptimizations();
  std::string data = ReadHostFile(Host / "fs");
  // Five records of 532 bytes each.
  ASSERT_EQ(data.size(), 5u * 532);
  // Keeps only records 1 to 3.
  data.resize(3 * 532);
  WriteHostFile(Host / "fs", data);
  InitHistory(&Events);
  // Records 4 and 5 are gone from the list.
  EXPECT_EQ(Ids(), (std::vector<int>{1, 2, 3}));
  ApplySettings(AllOn(600), HISTORY_KIND_OPTIMIZATION);
  // The next id is 6, not 4, so the lost ids are not handed out again.
  EXPECT_EQ(Ids(), (std::vector<int>{1, 2, 3, 6}));
  ApplySettings(AllOn(700), HISTORY_KIND_OPTIMIZATION);
  ASSERT_EQ(Ids(), (std::vector<int>{1, 2, 3, 6, 7}));
  // No cluster is claimed by two records.
  EXPECT_EQ(SharedClusters(Host), std::vector<std::string>{});
  // Each snapshot holds the state before its Apply.
  EXPECT_EQ(Describe(Events[0]), Describe(Nothing()));
  EXPECT_EQ(Describe(Events[1]), Describe(AllOn(100)));
  EXPECT_EQ(Describe(Events[2]), Describe(AllOn(200)));
  // Record 6 holds AllOn(500): the registry still had the fifth Apply's settings although its
  // record was cut.
  EXPECT_EQ(Describe(Events[3]), Describe(AllOn(500)));
  EXPECT_EQ(Describe(Events[4]), Describe(AllOn(600)));
  // The lost id 4 holds nothing.
  EXPECT_EQ(ThrownText([] { RestoreHistoryEvent(4); }), kNoEvent);
  EXPECT_EQ(Describe(RegistrySettings()), Describe(AllOn(700)));
}

// The list is read again over the events it holds: afterwards it holds the
// stored events and nothing of what it held before.
TEST_F(CatalogTest, ListReadAgainHoldsNothingOfWhatItHeld) {
  ApplySettings(AllOn(100), HISTORY_KIND_OPTIMIZATION);
  ApplySettings(AllOn(200), HISTORY_KIND_OPTIMIZATION);
  HISTORY_EVENT held;
  // Assigns only the settings part of the event.
  static_cast<OPTIMIZATION_DATA&>(held) = AllOn(900);
  // A long text that would show if any part of an old entry stayed.
  held.LegalNoticeText = std::string(300, 'x');
  held.Kind = 0x5A;
  held.Time = 1;
  held.RecordID = 9;
  // Four entries with a made-up kind, a made-up time and id 9.
  Events.assign(4, held);
  // Reloading replaces them with the two stored events.
  LoadHistoryEvents();
  ASSERT_EQ(Ids(), (std::vector<int>{1, 2}));
  EXPECT_EQ(Describe(Events[0]), Describe(Nothing()));
  EXPECT_EQ(Describe(Events[1]), Describe(AllOn(100)));
  for (const HISTORY_EVENT& e : Events) {
    EXPECT_EQ(e.Kind, HISTORY_KIND_OPTIMIZATION);
    // No entry keeps the made-up time.
    EXPECT_NE(e.Time, 1);
  }
}

TEST_F(CatalogTest, ListThatCannotBeReadIsLeftEmpty) {
  ApplySettings(AllOn(100), HISTORY_KIND_OPTIMIZATION);
  ASSERT_EQ(Ids(), std::vector<int>{1});
  // Dropping the store unmounts it while the list still holds record 1.
  Optimizations->Store.reset();
  EXPECT_EQ(ThrownText([] { LoadHistoryEvents(); }), "History store is not mounted");
  // The list is emptied even though the reload throws.
  EXPECT_TRUE(Events.empty());
}

TEST(CatalogStartTest, MissingHistoryFolderFailsTheMountWith16) {
  // A fresh machine where HistoryFolder is never called, so the history folder is missing.
  TestMachine machine;
  std::vector<HISTORY_EVENT> events;
  int code = -1;
  try {
    InitHistory(&events);
  } catch (int thrown) {
    code = thrown;
  }
  // The mount fails with the int 16.
  EXPECT_EQ(code, 16);
  // No store is left behind.
  EXPECT_EQ(Optimizations, nullptr);
  // Called anyway, so later tests start without a store.
  DropOptimizations();
}

TEST(CatalogAccountTest, UserAccountWritesTheCurrentUsersSettingsAndLogsEachRefusedMachineKey) {
  TestMachine machine;
  HistoryFolder(machine);
  std::vector<HISTORY_EVENT> events;
  InitHistory(&events);
  // From here on, keys below HKEY_LOCAL_MACHINE are refused.
  machine.SetAccount("user");
  const OPTIMIZATION_DATA a = AllOn(100);
  ApplySettings(a, HISTORY_KIND_OPTIMIZATION);

  // 23 of the 34 settings lie below HKEY_LOCAL_MACHINE: one entry for each
  // reading of the snapshot and one for each writing.
  const std::vector<std::string> entries = machine.ErrorLogEntries();
  // The 23 refused keys, each read once for the snapshot and written once, give 46 entries.
  EXPECT_EQ(entries.size(), 2u * 23u);
  for (const std::string& entry : entries)
    EXPECT_NE(entry.find("CreateRegistryKey: RegCreateKeyEx - Registry error occurred"), std::string::npos) << entry;
  // The snapshot is still stored.
  ASSERT_EQ(events.size(), 1u);

  // Back to administrator, so every setting can be read.
  machine.SetAccount("administrator");
  const OPTIMIZATION_DATA now = RegistrySettings();
  OPTIMIZATION_DATA expected = Nothing();
  // expected takes a's values for the 11 settings not below HKEY_LOCAL_MACHINE (34 less 23): seven
  // flags here and four numbers after them.
  expected.ClassicShell = expected.SeparateProcess = expected.MinAnimate = expected.AutoEndTasks = 1;
  expected.EnableDVDUI = expected.AutoRestartShell = expected.NoInstrumentation = 1;
  expected.MenuShowDelay = a.MenuShowDelay;
  expected.WaitToKillServiceTimeout = a.WaitToKillServiceTimeout;
  expected.WaitToKillAppTimeout = a.WaitToKillAppTimeout;
  expected.HungAppTimeout = a.HungAppTimeout;
  EXPECT_EQ(Describe(now), Describe(expected));
  DropOptimizations();
}

}  // namespace
