// The history's records: the stored bytes of an event, reading events back,
// records that cannot be read whole, clearing the store, processes storing
// at once, a first mount cut short, and the snapshot on the disk before an
// Apply writes.
#include "Catalog.h"
#include "HistoryEvent.h"
#include "XFileSystem/XFSWrapper.h"
#include "XFunc/ControlAccess.h"
#include "support/FileSizeLimit.h"
#include "support/HistoryTesting.h"
#include "support/TestMachine.h"

#include <platform/FlushObserver.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using velmora::test::DropOptimizations;
using velmora::test::FileSizeLimit;
using velmora::test::HistoryFolder;
using velmora::test::ReadHostFile;
using velmora::test::ThrownText;
using velmora::test::TestMachine;
using velmora::test::WriteHostFile;

const char* const kNoEvent = "History event doesn't exist";

std::string Le32(uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}

int ThrownCode(const std::function<void()>& body) {
  try {
    body();
  } catch (int code) {
    return code;
  }
  return -1;
}

// An event whose every flag and number differs from its neighbours.
HISTORY_EVENT PatternedEvent() {
  HISTORY_EVENT e;
  e.Kind = HISTORY_KIND_OPTIMIZATION;
  BYTE* flags[] = {&e.ClassicShell,     &e.SeparateProcess,     &e.NtfsDisable8dot3NameCreation,
                   &e.NetworkPrinters,  &e.NetworkScheduledTasks, &e.MinAnimate,
                   &e.DisablePagingExecutive, &e.NtfsDisableLastAccessUpdate, &e.CdfsCache,
                   &e.AlwaysUnloadDLL,  &e.AutoEndTasks,        &e.AutoRestartShell,
                   &e.KernelResident,   &e.IOPageLockLimit,     &e.LargeSystemCache,
                   &e.CdromAutoRun,     &e.ClearPageFileAtShutdown, &e.NoInstrumentation,
                   &e.DefaultSeparateVDM, &e.EnablePMTUDiscovery, &e.SackOpts,
                   &e.Tcp1323Opts,      &e.EnableDVDUI,         &e.LegalNotice};
  for (int i = 0; i < 24; ++i) *flags[i] = static_cast<BYTE>(i % 3 == 0 ? 1 : 0);
  DWORD* numbers[] = {&e.ContigFileAllocSize, &e.MenuShowDelay, &e.WaitToKillServiceTimeout,
                      &e.WaitToKillAppTimeout, &e.HungAppTimeout, &e.MTU,
                      &e.TCPWindowSize,       &e.DefaultTTL,    &e.SpecialPollInterval};
  for (int i = 0; i < 9; ++i) *numbers[i] = 0x11223300u + static_cast<DWORD>(i);
  e.TCPWindowSize = VALUE_NOT_SET;
  return e;
}

// The payload PatternedEvent stores, texts empty.
std::string PatternedPayload() {
  std::string bytes(1, '\x01');
  for (int i = 0; i < 24; ++i) bytes += static_cast<char>(i % 3 == 0 ? 1 : 0);
  for (int i = 0; i < 9; ++i) bytes += i == 6 ? Le32(VALUE_NOT_SET) : Le32(0x11223300u + i);
  return bytes;
}

void ExpectSameSettings(const OPTIMIZATION_DATA& a, const OPTIMIZATION_DATA& b) {
  EXPECT_EQ(a.ClassicShell, b.ClassicShell);
  EXPECT_EQ(a.KernelResident, b.KernelResident);
  EXPECT_EQ(a.LegalNotice, b.LegalNotice);
  EXPECT_EQ(a.EnableDVDUI, b.EnableDVDUI);
  EXPECT_EQ(a.ContigFileAllocSize, b.ContigFileAllocSize);
  EXPECT_EQ(a.TCPWindowSize, b.TCPWindowSize);
  EXPECT_EQ(a.SpecialPollInterval, b.SpecialPollInterval);
  EXPECT_STREQ(a.RegisteredOwner.Buffer, b.RegisteredOwner.Buffer);
  EXPECT_STREQ(a.RegisteredOrganization.Buffer, b.RegisteredOrganization.Buffer);
  EXPECT_STREQ(a.LegalNoticeCaption.Buffer, b.LegalNoticeCaption.Buffer);
  EXPECT_STREQ(a.LegalNoticeText.Buffer, b.LegalNoticeText.Buffer);
}

struct HistoryStore : ::testing::Test {
  TestMachine Machine;
  std::string Folder = HistoryFolder(Machine);
  fs::path Host = Machine.Program / "history";
  GOptimizations History{Folder};
};

TEST_F(HistoryStore, FirstEventIsOneClusterHoldingTheRecordByteForByte) {
  HISTORY_EVENT e = PatternedEvent();
  const int32_t before = static_cast<int32_t>(std::time(nullptr));
  History.AddEvent(e);
  const int32_t after = static_cast<int32_t>(std::time(nullptr));

  const std::string data = ReadHostFile(Host / "fs");
  ASSERT_EQ(data.size(), 532u);
  // Header: 85 bytes used, size class 0, no neighbours, length 85.
  EXPECT_EQ(data.substr(0, 4), Le32(85));
  EXPECT_EQ(data[4], 0);
  EXPECT_EQ(data.substr(8, 12), Le32(0xFFFFFFFF) + Le32(0xFFFFFFFF) + Le32(85));
  const std::string record = data.substr(20, 85);
  EXPECT_EQ(record.substr(0, 4), Le32(0));
  int32_t time;
  std::memcpy(&time, record.data() + 4, 4);
  EXPECT_GE(time, before);
  EXPECT_LE(time, after);
  EXPECT_EQ(record.substr(8, 61), PatternedPayload());
  EXPECT_EQ(record.substr(69), std::string(16, '\0'));
  EXPECT_EQ(History.Store->RecordCount(), 1);
}

TEST_F(HistoryStore, TextsAreStoredAsCountAndBytesAndReadBack) {
  HISTORY_EVENT first = PatternedEvent();
  first.RegisteredOwner = "0123456789";
  first.RegisteredOrganization = "Firm";
  first.LegalNoticeCaption = "Caption";
  first.LegalNoticeText = std::string(700, 'n');  // beyond one cluster
  History.AddEvent(first);
  HISTORY_EVENT second = PatternedEvent();  // texts empty, right after one that has them
  History.AddEvent(second);

  const std::string data = ReadHostFile(Host / "fs");
  EXPECT_EQ(data.substr(16, 4), Le32(85 + 10 + 4 + 7 + 700));
  EXPECT_EQ(data.substr(20 + 69, 14), Le32(10) + "0123456789");

  HISTORY_EVENT read;
  History.GetEvent(1, read);
  EXPECT_EQ(read.Found, 1);
  EXPECT_EQ(read.RecordID, 1);
  EXPECT_EQ(read.Kind, HISTORY_KIND_OPTIMIZATION);
  EXPECT_EQ(read.RegisteredOwner.Length, 10u);
  ExpectSameSettings(read, first);
  History.GetEvent(2, read);
  EXPECT_EQ(read.RecordID, 2);
  ExpectSameSettings(read, second);
  EXPECT_EQ(read.TCPWindowSize, VALUE_NOT_SET);
}

TEST_F(HistoryStore, ListingGoesOldestFirstAndEndsWithFoundZero) {
  HISTORY_EVENT e = PatternedEvent();
  for (uint8_t kind : {1, 0, 1}) {
    e.Kind = kind;
    History.AddEvent(e);
  }
  HISTORY_EVENT read;
  EXPECT_EQ(ThrownText([&] { History.GetNextEvent(read); }), "Call GHistory::GetFirstEvent() first");
  std::vector<std::pair<int, int>> seen;
  for (History.GetFirstEvent(read); read.Found == 1; History.GetNextEvent(read)) seen.emplace_back(read.RecordID, read.Kind);
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1, 1}, {2, 0}, {3, 1}}));
  History.GetNextEvent(read);
  EXPECT_EQ(read.Found, 0);
}

// The MTUs of the listed events, read under one hold of the store.
std::vector<DWORD> ListedMTUs(GHistory& history) {
  const GHistory::Listing listing(history);
  std::vector<DWORD> mtus;
  HISTORY_EVENT read;
  for (history.GetFirstEvent(read); read.Found == 1; history.GetNextEvent(read)) mtus.push_back(read.MTU);
  return mtus;
}

// An event with that MTU stored as record id straight through the store.
void StoreRecord(XFSWrapper& store, int id, DWORD mtu, bool failIfExists) {
  HISTORY_EVENT e = PatternedEvent();
  e.MTU = mtu;
  const XFSWrapper::ClosingScope closing(store);
  ASSERT_TRUE(store.CreateRecord(id, 0, failIfExists));
  const std::string header = Le32(0) + Le32(static_cast<uint32_t>(std::time(nullptr)));
  store.WriteRecord(header.data(), static_cast<int>(header.size()));
  e.Write(store);
  store.CloseRecord();
}

// Record 2 stored afresh: the freed cluster and id are taken again, so only
// the cluster's bytes change.
void RewriteSecond(XFSWrapper& store) { StoreRecord(store, 2, 20, false); }

// Only the index entry changes.
void DeleteSecond(XFSWrapper& store) {
  const XFSWrapper::ClosingScope closing(store);
  ASSERT_TRUE(store.OpenRecord(2));
  store.DeleteRecord();
}

void AddFourth(XFSWrapper& store) { StoreRecord(store, 4, 4, true); }

struct StoreChange {
  const char* what;
  void (*change)(XFSWrapper&);
  std::vector<DWORD> listed;
};

void PrintTo(const StoreChange& change, std::ostream* out) { *out << change.what; }

const StoreChange kStoreChanges[] = {
    {"RecordRewrittenInPlace", RewriteSecond, {1, 20, 3}},
    {"RecordDeleted", DeleteSecond, {1, 3}},
    {"RecordAdded", AddFourth, {1, 2, 3, 4}},
};

struct ListingAfterChange : ::testing::TestWithParam<StoreChange> {
  TestMachine Machine;
  std::string Folder = HistoryFolder(Machine);
  GOptimizations History{Folder};

  void SetUp() override {
    HISTORY_EVENT e = PatternedEvent();
    for (DWORD mtu : {1u, 2u, 3u}) {
      e.MTU = mtu;
      History.AddEvent(e);
    }
  }
};

// A listing reads what it can from memory: what another store (another
// process) changed since the last listing is seen all the same.
TEST_P(ListingAfterChange, ByAnotherStoreIsSeenByTheNextListing) {
  ASSERT_EQ(ListedMTUs(History), (std::vector<DWORD>{1, 2, 3}));
  {
    GOptimizations other(Folder);
    GetParam().change(*other.Store);
  }
  EXPECT_EQ(ListedMTUs(History), GetParam().listed);
}

// What this store writes inside a listing's hold is seen by the reads of
// the same hold.
TEST_P(ListingAfterChange, ByThisStoreInsideTheListingIsSeenAtOnce) {
  const GHistory::Listing listing(History);
  ASSERT_EQ(ListedMTUs(History), (std::vector<DWORD>{1, 2, 3}));
  GetParam().change(*History.Store);
  EXPECT_EQ(ListedMTUs(History), GetParam().listed);
}

INSTANTIATE_TEST_SUITE_P(Changes, ListingAfterChange, ::testing::ValuesIn(kStoreChanges),
                         [](const ::testing::TestParamInfo<StoreChange>& info) { return info.param.what; });

TEST_F(HistoryStore, EventsThatDoNotExistThrowAndStayNotFound) {
  HISTORY_EVENT e = PatternedEvent();
  History.AddEvent(e);
  History.AddEvent(e);
  for (int id : {0, 3, -1}) {
    HISTORY_EVENT read;
    read.Found = 1;
    EXPECT_EQ(ThrownText([&] { History.GetEvent(id, read); }), kNoEvent) << id;
    EXPECT_EQ(read.Found, 0) << id;
  }
  HISTORY_EVENT read;
  History.GetEvent(2, read);
  EXPECT_EQ(read.Found, 1);
}

TEST(HistoryEventTest, NewEventHasEveryFieldDefined) {
  const HISTORY_EVENT e;
  EXPECT_EQ(e.Found, 0);
  EXPECT_EQ(e.Deleted, 0);
  EXPECT_EQ(e.Time, 0);
  EXPECT_EQ(e.RecordID, 0);
  EXPECT_EQ(e.Kind, 0);
  EXPECT_EQ(e.ClassicShell, 0);
  EXPECT_EQ(e.LegalNotice, 0);
  EXPECT_EQ(e.MTU, VALUE_NOT_SET);
  EXPECT_EQ(e.SpecialPollInterval, VALUE_NOT_SET);
  EXPECT_EQ(e.RegisteredOwner.Length, 0u);
  EXPECT_STREQ(e.LegalNoticeText.Buffer, "");
}

TEST_F(HistoryStore, IdThatAlreadyHoldsARecordIsNeverOverwritten) {
  HISTORY_EVENT e = PatternedEvent();
  e.RegisteredOwner = "kept";
  History.AddEvent(e);
  History.AddEvent(e);
  // A freed-id stack that offers id 1 again: the files disagree.
  WriteHostFile(Host / "xidrbata", Le32(1) + Le32(1));
  {
    GOptimizations reopened(Folder);
    const std::string before = ReadHostFile(Host / "fs");
    HISTORY_EVENT other = PatternedEvent();
    EXPECT_EQ(ThrownText([&] { reopened.AddEvent(other); }), "History event already exists");
    EXPECT_EQ(ReadHostFile(Host / "fs"), before);
    HISTORY_EVENT read;
    reopened.GetEvent(1, read);  // nothing left open: no 3003
    EXPECT_STREQ(read.RegisteredOwner.Buffer, "kept");
  }
}

// An event whose payload breaks off after a few bytes.
struct BreakingEvent : GHistory::HistoryObject {
  void Write(XFSWrapper& store) override {
    store.WriteRecord("\x01\x02", 2);
    throw 22;
  }
  void Read(XFSWrapper&) override {}
};

TEST_F(HistoryStore, EventThatCannotBeStoredWholeFailsAndLeavesNothingOpen) {
  WriteHostFile(Machine.Program / "historylock", std::string(8, '\0'));
  HISTORY_EVENT good = PatternedEvent();
  History.AddEvent(good);
  BreakingEvent broken;
  EXPECT_EQ(ThrownCode([&] { History.AddEvent(broken); }), 22);
  EXPECT_EQ(History.Store->State, 3);
  ControlAccess other(Folder + "lock", 0);
  EXPECT_TRUE(other.Lock(0));  // the lock was given back
  other.Unlock();

  // The event that failed left no record: the ids stay without a gap.
  History.AddEvent(good);
  HISTORY_EVENT read;
  std::vector<int> ids;
  for (History.GetFirstEvent(read); read.Found == 1; History.GetNextEvent(read)) ids.push_back(read.RecordID);
  EXPECT_EQ(ids, (std::vector<int>{1, 2}));
  EXPECT_EQ(History.Store->RecordCount(), 2);
  EXPECT_EQ(ThrownText([&] { History.GetEvent(3, read); }), kNoEvent);
}

// Damage done to record 2 of three stored events, in the bytes of fs. A
// record whose clusters do not read back whole is taken out of use by the
// mount, and one whose payload does not fit its record cannot be read whole:
// restoring either throws kNoEvent.
struct Damage {
  const char* Name;
  size_t Offset;  // in fs
  std::string Bytes;
};

void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.Name; }

class DamagedRecordTest : public HistoryStore, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedRecordTest, IsPassedOverByTheListingAndCannotBeRestored) {
  HISTORY_EVENT e = PatternedEvent();
  for (int i = 0; i < 3; ++i) History.AddEvent(e);
  std::string data = ReadHostFile(Host / "fs");
  data.replace(GetParam().Offset, GetParam().Bytes.size(), GetParam().Bytes);
  WriteHostFile(Host / "fs", data);

  GOptimizations reopened(Folder);
  HISTORY_EVENT read;
  std::vector<int> ids;
  for (reopened.GetFirstEvent(read); read.Found == 1; reopened.GetNextEvent(read)) ids.push_back(read.RecordID);
  EXPECT_EQ(ids, (std::vector<int>{1, 3}));
  EXPECT_EQ(ThrownText([&] { reopened.GetEvent(2, read); }), kNoEvent);
  EXPECT_EQ(read.Found, 0);
  reopened.GetEvent(3, read);
  EXPECT_EQ(read.Found, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Records, DamagedRecordTest,
    ::testing::Values(Damage{"RecordShorterThanItsPayload", 532 + 16, Le32(50)},
                      Damage{"TextCountBeyondTheRecord", 532 + 20 + 69, Le32(0x7FFFFFF0)},
                      Damage{"StartClusterWithAPredecessor", 532 + 8, Le32(0)}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(HistoryStore, ClearLeavesAFreshEmptyStoreAndTheLockFile) {
  WriteHostFile(Machine.Program / "historylock", "");
  HISTORY_EVENT e = PatternedEvent();
  History.AddEvent(e);
  History.AddEvent(e);
  History.Clear();
  for (const char* name : {"fsclsize", "fs", "fsinf0", "xtdata", "xidbata", "xidrbata"})
    EXPECT_TRUE(fs::exists(Host / name)) << name;
  EXPECT_EQ(fs::file_size(Host / "fs"), 0u);
  EXPECT_TRUE(fs::exists(Machine.Program / "historylock"));
  HISTORY_EVENT read;
  History.GetFirstEvent(read);
  EXPECT_EQ(read.Found, 0);
  History.AddEvent(e);
  History.GetFirstEvent(read);
  EXPECT_EQ(read.RecordID, 1);
}

TEST_F(HistoryStore, ClearThatCannotSetTheOldStoreAsideKeepsItMounted) {
  HISTORY_EVENT e = PatternedEvent();
  History.AddEvent(e);
  // What an earlier Delete-all set aside holds a host file whose name holds a
  // backslash, which cannot be deleted by its Windows path.
  const fs::path stuck = Machine.Program / "history.old" / "stuck\\file";
  fs::create_directories(stuck.parent_path());
  WriteHostFile(stuck, "x");
  EXPECT_EQ(ThrownText([&] { History.Clear(); }), "History cannot be cleared");
  ASSERT_NE(History.Store, nullptr);
  HISTORY_EVENT read;
  History.GetEvent(1, read);
  EXPECT_EQ(read.Found, 1);
  History.AddEvent(e);
  History.GetEvent(2, read);
  EXPECT_EQ(read.Found, 1);

  fs::remove(stuck);
  History.Clear();
  History.GetFirstEvent(read);
  EXPECT_EQ(read.Found, 0);
  EXPECT_FALSE(fs::exists(stuck.parent_path()));
}

TEST(HistoryClearTest, ClearWhoseNewStoreCannotBeMountedThrowsItsCode) {
  TestMachine machine;
  fs::create_directories(machine.Program / "deep" / "history");
  GOptimizations history(machine.ProgramWinPath() + "deep\\history");
  fs::remove_all(machine.Program / "deep");
  WriteHostFile(machine.Program / "deep", "a file where the folder was");
  EXPECT_EQ(ThrownCode([&] { history.Clear(); }), 16);
  EXPECT_EQ(history.Store, nullptr);
  HISTORY_EVENT e;
  EXPECT_EQ(ThrownText([&] { history.AddEvent(e); }), "History store is not mounted");
}

TEST(HistoryMountTest, MissingFolderFailsTheMountWith16) {
  TestMachine machine;
  EXPECT_EQ(ThrownCode([&] { GOptimizations history(machine.ProgramWinPath() + "history"); }), 16);
  EXPECT_FALSE(fs::exists(machine.Program / "history"));
}

// The ids a listing of the store finds, in order.
std::vector<int> ListedIds(GHistory& history) {
  HISTORY_EVENT read;
  std::vector<int> ids;
  for (history.GetFirstEvent(read); read.Found == 1; history.GetNextEvent(read)) ids.push_back(read.RecordID);
  return ids;
}

// Runs body in count processes started together and gives each one's exit
// code (-1 when it did not end normally).
std::vector<int> RunTogether(int count, const std::function<int(int)>& body) {
  int go[2];
  if (pipe(go) != 0) return {};
  std::vector<pid_t> children;
  for (int i = 0; i < count; ++i) {
    const pid_t child = fork();
    if (child == 0) {
      close(go[1]);
      char c;
      _exit(read(go[0], &c, 1) == 0 ? body(i) : 100);
    }
    children.push_back(child);
  }
  close(go[0]);
  close(go[1]);  // every child starts at the end of the pipe
  std::vector<int> codes;
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    codes.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  }
  return codes;
}

// Three processes store snapshots into one store under its lock file at the
// same time: each reports the MTU of every snapshot whose AddEvent returned,
// and the store must hold each of them, under ids 1 .. N without a gap.
TEST_F(HistoryStore, ProcessesStoringAtOnceLoseNothingReportedAsStored) {
  WriteHostFile(Machine.Program / "historylock", std::string(4, '\0'));
  constexpr int kProcesses = 3, kEach = 150;
  const fs::path reports = Machine.Root / "reports";
  fs::create_directories(reports);
  const std::vector<int> codes = RunTogether(kProcesses, [&](int process) {
    std::string stored;
    int failures = 0;
    {
      GOptimizations mine(Folder);
      for (int i = 0; i < kEach; ++i) {
        HISTORY_EVENT e = PatternedEvent();
        e.MTU = static_cast<DWORD>(process * 1000 + i);
        try {
          mine.AddEvent(e);
          stored += std::to_string(e.MTU) + "\n";
        } catch (...) {
          ++failures;
        }
      }
    }
    WriteHostFile(reports / std::to_string(process), stored);
    return failures == 0 ? 0 : 1;
  });
  EXPECT_EQ(codes, std::vector<int>(kProcesses, 0)) << "1: a process had AddEvent calls fail";

  std::multiset<DWORD> reported;
  for (int process = 0; process < kProcesses; ++process) {
    const std::string lines = ReadHostFile(reports / std::to_string(process));
    for (size_t at = 0, end; (end = lines.find('\n', at)) != std::string::npos; at = end + 1)
      reported.insert(static_cast<DWORD>(std::stoul(lines.substr(at, end - at))));
  }
  GOptimizations reopened(Folder);
  std::multiset<DWORD> found;
  std::vector<int> ids;
  HISTORY_EVENT read;
  for (reopened.GetFirstEvent(read); read.Found == 1; reopened.GetNextEvent(read)) {
    ids.push_back(read.RecordID);
    found.insert(read.MTU);
  }
  EXPECT_EQ(found, reported);
  std::vector<int> expected(reported.size());
  for (size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<int>(i) + 1;
  EXPECT_EQ(ids, expected);
  EXPECT_EQ(reopened.Store->RecordCount(), static_cast<int>(reported.size()));
}

// Processes that mount one new store at the same moment all mount it, and
// the store they made takes a snapshot.
TEST(HistoryMountTest, ProcessesMountingANewStoreAtOnceAllSucceed) {
  TestMachine machine;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    fs::remove_all(machine.Program / "history");
    const std::string folder = HistoryFolder(machine);
    const std::vector<int> codes = RunTogether(6, [&](int) {
      try {
        GOptimizations mounted(folder);
      } catch (int code) {
        return code == 16 ? 16 : 31;
      }
      return 0;
    });
    EXPECT_EQ(codes, std::vector<int>(6, 0)) << "16: fsclsize, 31: xidrbata found unfinished";
    GOptimizations history(folder);
    HISTORY_EVENT e = PatternedEvent();
    history.AddEvent(e);
    EXPECT_EQ(ListedIds(history), std::vector<int>{1});
  }
}

// A first mount that stopped before a store file got its first content
// (killed, or the disk full) leaves that file empty; the next mount takes
// the creation up again, as no record was ever written.
struct UnfinishedMount {
  const char* Name;
  std::vector<const char*> Present;  // the files the interrupted mount had made, all but the last whole
};

void PrintTo(const UnfinishedMount& mount, std::ostream* out) { *out << mount.Name; }

class UnfinishedMountTest : public ::testing::TestWithParam<UnfinishedMount> {};

TEST_P(UnfinishedMountTest, IsTakenUpAgainByTheNextMount) {
  TestMachine machine;
  const std::string folder = HistoryFolder(machine);
  const fs::path host = machine.Program / "history";
  {
    GOptimizations complete(folder);
  }
  const std::map<std::string, std::string> whole = velmora::test::FolderContent(host);
  fs::remove_all(host);
  fs::create_directories(host);
  const std::vector<const char*>& present = GetParam().Present;
  for (size_t i = 0; i < present.size(); ++i)
    WriteHostFile(host / present[i], i + 1 == present.size() ? "" : whole.at(present[i]));

  GOptimizations history(folder);
  EXPECT_EQ(velmora::test::FolderContent(host), whole);
  HISTORY_EVENT e = PatternedEvent();
  history.AddEvent(e);
  EXPECT_EQ(ListedIds(history), std::vector<int>{1});
}

INSTANTIATE_TEST_SUITE_P(
    FirstMounts, UnfinishedMountTest,
    ::testing::Values(UnfinishedMount{"GeometryEmpty", {"fsclsize"}},
                      UnfinishedMount{"StackEmpty", {"fsclsize", "fs", "fsinf0"}},
                      UnfinishedMount{"FreeIdsEmpty", {"fsclsize", "fs", "fsinf0", "xtdata", "xidbata", "xidrbata"}}),
    [](const auto& info) { return std::string(info.param.Name); });

// A first mount and a first snapshot on a disk that fills up after a given
// number of bytes per file: whatever failed, once there is room again the
// store mounts, and a snapshot stored then is listed.
TEST(HistoryMountTest, AFullDiskDuringTheFirstMountLeavesAStoreTheNextMountUses) {
  for (rlim_t limit : {0, 1, 3, 4, 5, 8, 100, 531, 532, 600}) {
    SCOPED_TRACE("file size limit " + std::to_string(limit));
    TestMachine machine;
    const std::string folder = HistoryFolder(machine);
    HISTORY_EVENT e = PatternedEvent();
    bool stored = false;
    {
      const FileSizeLimit full(limit);
      try {
        GOptimizations history(folder);
        history.AddEvent(e);
        stored = true;
      } catch (int code) {
        EXPECT_EQ(code, 22);
      }
    }
    GOptimizations history(folder);
    history.AddEvent(e);
    const std::vector<int> ids = ListedIds(history);
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids.size(), stored ? 2u : 1u);
    EXPECT_EQ(ids.back(), history.Store->RecordCount());
  }
}

// What the disk held each time a flush made the store durable during an
// Apply, and whether the first setting the Apply writes had been written.
struct FlushSeen {
  std::string Index;  // xidbata
  std::string Data;   // fs
  DWORD FirstSetting;
};

TEST(DurableSnapshotTest, TheSnapshotIsOnTheDiskBeforeTheFirstSettingIsWritten) {
  TestMachine machine;
  const fs::path host = machine.Program / "history";
  HistoryFolder(machine);
  std::vector<HISTORY_EVENT> events;
  InitHistory(&events);
  OPTIMIZATION_DATA data;
  data.WaitToKillAppTimeout = 4321;  // step 1 of the writing
  data.MTU = 1400;
  std::vector<FlushSeen> seen;
  platform::ObserveFlushes([&](HANDLE) {
    DWORD first = 0;
    Optimizations->ReadWaitToKillAppTimeout(&first);
    seen.push_back({ReadHostFile(host / "xidbata"), ReadHostFile(host / "fs"), first});
  });
  ApplySettings(data, HISTORY_KIND_OPTIMIZATION);
  platform::ObserveFlushes({});

  // The record was appended to fs and xidbata: both files were flushed.
  ASSERT_GE(seen.size(), 2u);
  for (const FlushSeen& flush : seen) EXPECT_NE(flush.FirstSetting, 4321u) << "a setting was written first";
  EXPECT_EQ(seen.back().Index, ReadHostFile(host / "xidbata"));
  EXPECT_EQ(seen.back().Data, ReadHostFile(host / "fs"));
  EXPECT_EQ(seen.back().Index.size(), 16u);
  ASSERT_EQ(events.size(), 1u);
  DWORD written = 0;
  Optimizations->ReadWaitToKillAppTimeout(&written);
  EXPECT_EQ(written, 4321u);
  DropOptimizations();
}

}  // namespace
