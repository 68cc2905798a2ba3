// A registry whose database fails: Apply and Restore stop at once, before
// the snapshot, and throw, so that no false snapshot is stored and nothing is
// written.
#include "Catalog.h"
#include "History.h"
#include "support/HistoryTesting.h"
#include "support/SettingsTesting.h"
#include "support/TestMachine.h"

#include <windows.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <functional>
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

}  // namespace
