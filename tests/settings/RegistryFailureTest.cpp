// A registry whose database fails: Apply and Restore stop at once, before
// the snapshot, and throw, so that no false snapshot is stored and nothing is
// written. One that fills up while the settings are written stops them at
// the first that cannot be written, keeps the snapshot and says how far it
// got. A database failure met before is not taken for the failure of a later
// writer.
#include "Catalog.h"
#include "GOptimizations.h"
#include "History.h"
#include "support/FileSizeLimit.h"
#include "support/HistoryTesting.h"
#include "support/RegistryLog.h"
#include "support/SettingsTesting.h"
#include "support/TestMachine.h"

#include <windows.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <new>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using velmora::test::TestMachine;

// The registry's busy wait: a database held longer fails the call.
const auto kBusyWait = std::chrono::seconds(10);

class RegistryFailure;

struct Fault {
  const char* Name;
  // Breaks the database under the registry's open connection.
  void (*Break)(RegistryFailure& test);
  // Undoes it, when the registry can then be read again; else null.
  void (*Repair)(RegistryFailure& test);
};

struct Case {
  Fault Broken;
  bool Restore;  // RestoreHistoryEvent of the stored snapshot, else ApplySettings
};

void PrintTo(const Case& c, std::ostream* out) { *out << (c.Restore ? "Restore, " : "Apply, ") << c.Broken.Name; }

class RegistryFailure : public testing::TestWithParam<Case> {
 protected:
  RegistryFailure() { InitHistory(&Events); }
  ~RegistryFailure() override {
    if (Holder != nullptr) sqlite3_close(Holder);
    velmora::test::DropOptimizations();
  }

 public:
  fs::path Database() const { return Machine.Machine / "registry.db"; }

  TestMachine Machine;
  std::string Folder = velmora::test::HistoryFolder(Machine);
  std::vector<HISTORY_EVENT> Events;
  sqlite3* Holder = nullptr;  // another connection that holds the write lock
};

const fs::perms kWriteBits = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;

const Fault kFaults[] = {
    {"read-only registry.db",
     [](RegistryFailure& t) { fs::permissions(t.Database(), kWriteBits, fs::perm_options::remove); },
     [](RegistryFailure& t) { fs::permissions(t.Database(), fs::perms::owner_write, fs::perm_options::add); }},
    {"database held by another connection",
     [](RegistryFailure& t) {
       ASSERT_EQ(sqlite3_open(t.Database().c_str(), &t.Holder), SQLITE_OK);
       ASSERT_EQ(sqlite3_exec(t.Holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
     },
     [](RegistryFailure& t) {
       sqlite3_close(t.Holder);
       t.Holder = nullptr;
     }},
    {"removed registry.db", [](RegistryFailure& t) { fs::remove(t.Database()); }, nullptr},
    {"replaced registry.db",
     [](RegistryFailure& t) {
       velmora::test::WriteHostFile(t.Machine.Root / "other.db", "another file");
       fs::rename(t.Machine.Root / "other.db", t.Database());
     },
     nullptr},
};

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  for (const Fault& fault : kFaults)
    for (const bool restore : {false, true}) cases.push_back({fault, restore});
  return cases;
}

TEST_P(RegistryFailure, StoresNothingWritesNothingAndThrowsAfterOneBusyWaitAtMost) {
  const Case& c = GetParam();
  OPTIMIZATION_DATA first;
  first.ClassicShell = 1;
  first.MenuShowDelay = 100;
  ApplySettings(first, HISTORY_KIND_OPTIMIZATION);
  ASSERT_EQ(Events.size(), 1u);
  const std::string settings = velmora::test::Describe(velmora::test::RegistrySettings());
  const auto history = velmora::test::FolderContent(Machine.Program / "history");
  c.Broken.Break(*this);
  const auto registryFile = velmora::test::ReadHostFile(Database());
  const bool registryExists = fs::exists(Database());

  OPTIMIZATION_DATA second;
  second.MenuShowDelay = 200;
  const auto start = std::chrono::steady_clock::now();
  long code = 0;
  try {
    if (c.Restore)
      RestoreHistoryEvent(1);
    else
      ApplySettings(second, HISTORY_KIND_OPTIMIZATION);
    ADD_FAILURE() << "nothing thrown";
  } catch (const RegistryUnusable& failure) {
    code = failure.Code;
  }
  // Every reader and writer would wait once more: one wait shows the call
  // stopped at its first registry call.
  EXPECT_LT(std::chrono::steady_clock::now() - start, kBusyWait + kBusyWait / 2);
  EXPECT_EQ(code, ERROR_REGISTRY_IO_FAILED);

  EXPECT_EQ(Events.size(), 1u);
  EXPECT_EQ(velmora::test::FolderContent(Machine.Program / "history"), history);
  EXPECT_EQ(fs::exists(Database()), registryExists);
  EXPECT_EQ(velmora::test::ReadHostFile(Database()), registryFile);
  if (c.Broken.Repair != nullptr) {
    c.Broken.Repair(*this);
    EXPECT_EQ(velmora::test::Describe(velmora::test::RegistrySettings()), settings);
  }
}

INSTANTIATE_TEST_SUITE_P(ApplyAndRestore, RegistryFailure, testing::ValuesIn(AllCases()),
                         [](const testing::TestParamInfo<Case>& info) {
                           std::string name = std::string(info.param.Restore ? "Restore_" : "Apply_") +
                                              info.param.Broken.Name;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// What each step of the writing order shows of a record, in that order.
using Outcome = std::string (*)(const OPTIMIZATION_DATA&);
std::string Text(const StringXP<char>& s) { return std::string(s.Buffer, s.Length); }
#define STEP(f) [](const OPTIMIZATION_DATA& d) { return std::to_string(d.f); }
const Outcome kWritingOrder[] = {
    STEP(WaitToKillAppTimeout), STEP(AutoEndTasks), STEP(AutoRestartShell), STEP(CdromAutoRun),
    STEP(ClearPageFileAtShutdown), STEP(DefaultSeparateVDM), STEP(EnableDVDUI), STEP(NtfsDisable8dot3NameCreation),
    STEP(HungAppTimeout), STEP(KernelResident), STEP(CdfsCache), STEP(LargeSystemCache), STEP(Tcp1323Opts),
    STEP(MTU), STEP(MinAnimate), STEP(EnablePMTUDiscovery), STEP(ContigFileAllocSize),
    STEP(NtfsDisableLastAccessUpdate), STEP(IOPageLockLimit),
    [](const OPTIMIZATION_DATA& d) { return Text(d.RegisteredOwner) + "|" + Text(d.RegisteredOrganization); },
    STEP(DisablePagingExecutive), STEP(NetworkPrinters), STEP(NetworkScheduledTasks), STEP(SackOpts),
    STEP(WaitToKillServiceTimeout), STEP(ClassicShell), STEP(SeparateProcess), STEP(SpecialPollInterval),
    STEP(MenuShowDelay), STEP(DefaultTTL), STEP(TCPWindowSize), STEP(AlwaysUnloadDLL), STEP(NoInstrumentation),
    [](const OPTIMIZATION_DATA& d) {
      return std::to_string(d.LegalNotice) + "|" + Text(d.LegalNoticeCaption) + "|" + Text(d.LegalNoticeText);
    },
};
#undef STEP
// KernelResident and DisablePagingExecutive are one value, written at both
// steps: the records below agree on it.
const size_t kSharedValueSteps[] = {9, 20};

// Every setting on, set or filled in.
OPTIMIZATION_DATA Everything() {
  OPTIMIZATION_DATA d;
#define ON(f) d.f = 1;
  VELMORA_FLAGS(ON)
#undef ON
  DWORD n = 100;
#define SET(f) d.f = n++;
  VELMORA_NUMBERS(SET)
#undef SET
  d.RegisteredOwner = "Owner";
  d.RegisteredOrganization = "Organisation";
  d.LegalNoticeCaption = "Caption";
  d.LegalNoticeText = "Notice";
  return d;
}

// Every setting off, not set or empty, but the value shared by two fields.
OPTIMIZATION_DATA Nothing() {
  OPTIMIZATION_DATA d;
#define OFF(f) d.f = 0;
  VELMORA_FLAGS(OFF)
#undef OFF
#define NOT_SET(f) d.f = VALUE_NOT_SET;
  VELMORA_NUMBERS(NOT_SET)
#undef NOT_SET
  d.KernelResident = d.DisablePagingExecutive = 1;
  return d;
}

// The registry fills up after the snapshot: this process may write its files
// only up to a size that the log reaches a dozen pages on, as on a full disk
// (a write past it fails as an I/O error where a full disk says it is full,
// ERROR_DISK_FULL). The history's files stay far below it.
class FullRegistry : public testing::TestWithParam<bool> {
 protected:
  FullRegistry() { InitHistory(&Events); }
  ~FullRegistry() override { velmora::test::DropOptimizations(); }

  static constexpr rlim_t kLimit = 48 * 1024;

  TestMachine Machine;
  std::string Folder = velmora::test::HistoryFolder(Machine);
  std::vector<HISTORY_EVENT> Events;
};

TEST_P(FullRegistry, StopsAtTheFirstSettingNotWrittenKeepsTheSnapshotAndSaysHowFarItGot) {
  const bool restore = GetParam();
  ApplySettings(Everything(), HISTORY_KIND_OPTIMIZATION);
  const OPTIMIZATION_DATA before = velmora::test::RegistrySettings();
  ApplySettings(Nothing(), HISTORY_KIND_OPTIMIZATION);
  const OPTIMIZATION_DATA target = velmora::test::RegistrySettings();
  ApplySettings(Everything(), HISTORY_KIND_OPTIMIZATION);  // stores the target as event 3
  ASSERT_EQ(Events.size(), 3u);
  ASSERT_EQ(velmora::test::Describe(velmora::test::RegistrySettings()), velmora::test::Describe(before));
  for (size_t step = 0; step < std::size(kWritingOrder); ++step) {
    if (std::find(std::begin(kSharedValueSteps), std::end(kSharedValueSteps), step) == std::end(kSharedValueSteps)) {
      ASSERT_NE(kWritingOrder[step](target), kWritingOrder[step](before)) << "step " << step + 1;
    }
  }
  velmora::test::EmptyRegistryLog(Machine);

  RegistryUnusable failure{0};
  try {
    const velmora::test::FileSizeLimit full(kLimit);
    if (restore)
      RestoreHistoryEvent(3);
    else
      ApplySettings(Nothing(), HISTORY_KIND_OPTIMIZATION);
    ADD_FAILURE() << "nothing thrown";
  } catch (const RegistryUnusable& thrown) {
    failure = thrown;
  }
  for (const auto& [name, bytes] : velmora::test::FolderContent(Machine.Program / "history"))
    ASSERT_LT(bytes.size(), kLimit / 2) << name;

  EXPECT_EQ(failure.Code, ERROR_REGISTRY_IO_FAILED);
  EXPECT_TRUE(failure.SnapshotKept);
  EXPECT_GT(failure.Written, 0);
  EXPECT_LT(failure.Written, kSettingCount);
  ASSERT_EQ(Events.size(), 4u);
  EXPECT_EQ(Events.back().Kind, restore ? HISTORY_KIND_RESTORE : HISTORY_KIND_OPTIMIZATION);
  EXPECT_EQ(velmora::test::Describe(Events.back()), velmora::test::Describe(before));
  // The settings before the failing one were written, those after it not.
  const OPTIMIZATION_DATA now = velmora::test::RegistrySettings();
  for (size_t step = 0; step < std::size(kWritingOrder); ++step) {
    if (static_cast<int>(step) < failure.Written) {
      EXPECT_EQ(kWritingOrder[step](now), kWritingOrder[step](target)) << "step " << step + 1;
    } else if (static_cast<int>(step) > failure.Written) {
      EXPECT_EQ(kWritingOrder[step](now), kWritingOrder[step](before)) << "step " << step + 1;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ApplyAndRestore, FullRegistry, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Restore" : "Apply");
                         });

// Allocations that this thread is to fail from now on, one by one, with
// std::bad_alloc (operator new below).
thread_local int FailingAllocations = 0;

// A database failure that a writer met is not the failure of a later writer
// that fails for a reason of its own, here an allocation: that writer skips
// its setting as for any other failure, and the next writer runs.
TEST(StaleRegistryFailure, AWriterThatFailsForAnotherReasonAfterADatabaseFailureSkipsItsSetting) {
  TestMachine machine;
  GOptimizations g(velmora::test::HistoryFolder(machine));
  ASSERT_FALSE(g.ReadClassicShell());
  const fs::path database = machine.Machine / "registry.db";
  fs::permissions(database, kWriteBits, fs::perm_options::remove);
  EXPECT_THROW(g.WriteClassicShell(1), RegistryUnusable);
  fs::permissions(database, fs::perms::owner_write, fs::perm_options::add);

  FailingAllocations = 1;
  EXPECT_NO_THROW(g.WriteClassicShell(1));
  EXPECT_EQ(FailingAllocations, 0);
  FailingAllocations = 0;
  EXPECT_FALSE(g.ReadClassicShell());
  EXPECT_NO_THROW(g.WriteSackOpts(1));
  EXPECT_TRUE(g.ReadSackOpts());
}

}  // namespace

void* operator new(std::size_t size) {
  if (FailingAllocations > 0) {
    --FailingAllocations;
    throw std::bad_alloc();
  }
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

// The program's own nothrow allocations take the same heap, since the
// operator delete below gives every block back to it.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Not inlined, so that the compiler sees each block given back to the
// operator delete that matches its operator new.
[[gnu::noinline]] void operator delete(void* block) noexcept { std::free(block); }
[[gnu::noinline]] void operator delete(void* block, std::size_t) noexcept { std::free(block); }
