// The settings stored as subkeys, the I/O page lock limit and the memory
// status it is computed from.
#include "RegistryProbe.h"
#include "SettingsTable.h"
#include "support/HistoryTesting.h"
#include "support/TestMachine.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

namespace {

using probe::Stored;
using settings_test::FlagRow;
using velmora::test::TestMachine;

// The name and stored value of each value expected under a subkey; an empty name stands for the
// subkey's default value.
struct SubkeyContent {
  std::vector<std::pair<std::string, Stored>> Values;
};

// What each subkey holds when its setting is on, row by row.
const SubkeyContent kSubkeyContents[] = {
    {{{"", probe::Sz("Printers")}}},
    {{{"", probe::Sz("Scheduled Tasks")}}},
    {{{"CacheSize", Stored{REG_BINARY, std::string("\xFF\xFF\0\0", 4)}},
      {"Prefetch", probe::Dword(0x4000)},
      {"PrefetchTail", probe::Dword(0x4000)}}},
};

// Joins the row's key and a subkey name with a backslash, giving a path below row.Root.
std::string Below(const FlagRow& row, const std::string& subkey) { return std::string(row.Key) + "\\" + subkey; }

// Compares each subkey name under the row's key with row.Value exactly, letter case included, so a
// subkey spelled in other case is not counted as listed.
bool Listed(const FlagRow& row) {
  for (const std::string& name : probe::Subkeys(row.Root, row.Key))
    if (name == row.Value) return true;
  return false;
}

TEST(SubkeyFlagTest, OnCreatesTheSubkeyWithItsValuesAndOffDeletesIt) {
  // kSubkeyContents is indexed in step with kSubkeyRows, so both must have the same length and
  // order.
  ASSERT_EQ(settings_test::kSubkeyRows.size(), std::size(kSubkeyContents));
  for (size_t i = 0; i < settings_test::kSubkeyRows.size(); ++i) {
    const FlagRow& row = settings_test::kSubkeyRows[i];
    SCOPED_TRACE(row.Name);
    // A fresh machine for each row keeps one row's subkeys and planted values from reaching the
    // next.
    TestMachine machine;
    GOptimizations g(velmora::test::HistoryFolder(machine));
    EXPECT_FALSE((g.*row.Read)());
    // On a fresh machine the parent key already exists but the setting's subkey does not, so the
    // reader starts off.
    EXPECT_TRUE(probe::KeyExists(row.Root, row.Key));
    EXPECT_FALSE(Listed(row));

    // A value planted before turning on must still be there afterwards, so turning on adds its
    // values to an existing subkey rather than recreating it.
    probe::Plant(row.Root, Below(row, row.Value), "Kept", REG_SZ, "other software's");
    row.Write(g, true);
    EXPECT_TRUE((g.*row.Read)());
    for (const auto& [name, stored] : kSubkeyContents[i].Values)
      EXPECT_EQ(probe::Query(row.Root, Below(row, row.Value), name), stored) << name;
    EXPECT_EQ(probe::Query(row.Root, Below(row, row.Value), "Kept"), probe::Sz("other software's"));

    row.Write(g, false);
    EXPECT_FALSE(Listed(row));
    EXPECT_FALSE((g.*row.Read)());
    // A second off, with the subkey already gone, must leave the parent key in place and log no
    // error.
    row.Write(g, false);
    EXPECT_TRUE(probe::KeyExists(row.Root, row.Key));
    EXPECT_TRUE(machine.ErrorLogEntries().empty());
  }
}

TEST(SubkeyFlagTest, SubkeyInOtherLetterCaseReadsOffEvenAfterTurningOn) {
  TestMachine machine;
  GOptimizations g(velmora::test::HistoryFolder(machine));
  // Relies on the CDFS cache being the last subkey row.
  const FlagRow& cdfs = settings_test::kSubkeyRows.back();
  // The subkey exists only in lower case: turning on writes its values into that subkey, and no
  // second subkey appears, yet the reader still reports off.
  probe::CreateKey(cdfs.Root, Below(cdfs, "cdfs"));
  EXPECT_FALSE(g.ReadCdfsCache());
  g.WriteCdfsCache(1);
  EXPECT_FALSE(g.ReadCdfsCache());
  EXPECT_EQ(probe::Subkeys(cdfs.Root, cdfs.Key), std::vector<std::string>{"cdfs"});
  EXPECT_EQ(probe::Query(cdfs.Root, Below(cdfs, "cdfs"), "Prefetch"), probe::Dword(0x4000));
}

TEST(SubkeyFlagTest, SubkeyWithSubkeysOfItsOwnIsNotDeleted) {
  TestMachine machine;
  GOptimizations g(velmora::test::HistoryFolder(machine));
  const FlagRow& printers = settings_test::kSubkeyRows.front();
  // A nested key below the printers subkey keeps it from being deleted by off, so it still reads
  // on, and the scheduled tasks setting can still be turned on afterwards.
  probe::CreateKey(printers.Root, Below(printers, printers.Value) + "\\Inner");
  g.WriteNetworkPrinters(0);
  EXPECT_TRUE(g.ReadNetworkPrinters());
  g.WriteNetworkScheduledTasks(1);
  EXPECT_TRUE(g.ReadNetworkScheduledTasks());
}

TEST(IOPageLockLimitTest, AnyValueReadsOnAndIsReplacedByTheLimit) {
  // The value types and sizes vary, down to an empty binary and up to a 70000-byte value; the
  // reader reports on for each of them.
  const std::optional<Stored> cases[] = {
      probe::Sz("abc"), Stored{REG_BINARY, ""}, probe::Dword(0), Stored{REG_QWORD, std::string(8, '\0')},
      Stored{REG_NONE, std::string(70000, 'x')}};
  TestMachine machine;
  // 1 GiB of memory falls in the top band of the table below, so each write stores 0x20000.
  machine.SetMemory(1ull << 30);
  GOptimizations g(velmora::test::HistoryFolder(machine));
  const char* key = settings_test::kMemoryManagementKey;
  for (const auto& stored : cases) {
    // Put overwrites the previous case's value, whatever its type, before each read.
    probe::Put(HKEY_LOCAL_MACHINE, key, "IOPageLockLimit", stored);
    EXPECT_TRUE(g.ReadIOPageLockLimit());
    g.WriteIOPageLockLimit(1);
    EXPECT_EQ(probe::Query(HKEY_LOCAL_MACHINE, key, "IOPageLockLimit"), probe::Dword(0x20000));
  }
  // Off removes the value; a second off with nothing left to remove keeps the key and logs
  // nothing.
  g.WriteIOPageLockLimit(0);
  EXPECT_FALSE(g.ReadIOPageLockLimit());
  EXPECT_EQ(probe::Query(HKEY_LOCAL_MACHINE, key, "IOPageLockLimit"), std::nullopt);
  g.WriteIOPageLockLimit(0);
  EXPECT_TRUE(probe::KeyExists(HKEY_LOCAL_MACHINE, key));
  EXPECT_TRUE(machine.ErrorLogEntries().empty());
}

TEST(IOPageLockLimitTest, LimitFollowsThePhysicalMemory) {
  struct Case {
    uint64_t Bytes;
    DWORD Limit;
  };
  const uint64_t MB = 1ull << 20;
  // The bands: below 159 MB gives 0x4000, from 159 MB to below 255 MB 0x8000, from 255 MB to below
  // 511 MB 0x10000, and 511 MB or more 0x20000. For example, 159 MB less one byte still gives
  // 0x4000, and zero bytes falls into the lowest band.
  const Case cases[] = {
      {127 * MB, 0x4000},      {158 * MB, 0x4000},          {159 * MB - 1, 0x4000}, {159 * MB, 0x8000},
      {254 * MB, 0x8000},      {255 * MB - 1, 0x8000},      {255 * MB, 0x10000},    {510 * MB, 0x10000},
      {511 * MB - 1, 0x10000}, {511 * MB, 0x20000},         {512 * MB, 0x20000},    {4095 * MB, 0x20000},
      {4096 * MB, 0x20000},    {8 * 1024 * MB, 0x20000},    {0, 0x4000},
  };
  TestMachine machine;
  // One object serves every case while the memory changes between writes, so the limit must be
  // worked out at each write, not once at construction.
  GOptimizations g(velmora::test::HistoryFolder(machine));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Bytes);
    machine.SetMemory(c.Bytes);
    g.WriteIOPageLockLimit(1);
    EXPECT_EQ(probe::Query(HKEY_LOCAL_MACHINE, settings_test::kMemoryManagementKey, "IOPageLockLimit"),
              probe::Dword(c.Limit));
  }
}

TEST(GlobalMemoryStatusTest, TotalIsTheMachinesMemorySaturatedAt4GiB) {
  struct Case {
    uint64_t Bytes;
    DWORD Total;
  };
  // Totals below 4 GiB pass through unchanged; 0xFFFFFFFF bytes, and anything at or above 4 GiB,
  // reads as 0xFFFFFFFF.
  const Case cases[] = {
      {256ull << 20, 256u << 20},
      {0xFFFFFFFFull, 0xFFFFFFFF},
      {4ull << 30, 0xFFFFFFFF},
      {8ull << 30, 0xFFFFFFFF},
      {(8ull << 30) + 4096, 0xFFFFFFFF},
  };
  TestMachine machine;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Bytes);
    machine.SetMemory(c.Bytes);
    MEMORYSTATUS status{};
    // dwLength is set by the caller and must come back unchanged.
    status.dwLength = 32;
    GlobalMemoryStatus(&status);
    EXPECT_EQ(status.dwLength, 32u);
    EXPECT_EQ(status.dwTotalPhys, c.Total);
    // The other fields are only checked for agreement with one another, not for exact values.
    EXPECT_LE(status.dwAvailPhys, status.dwTotalPhys);
    EXPECT_LE(status.dwMemoryLoad, 100u);
    EXPECT_GE(status.dwTotalPageFile, status.dwTotalPhys);
    EXPECT_LE(status.dwAvailVirtual, status.dwTotalVirtual);
  }
}

TEST(GlobalMemoryStatusTest, WithoutMachineMemoryTheHostsIsReported) {
  TestMachine machine;
  MEMORYSTATUS status{};
  status.dwLength = 32;
  GlobalMemoryStatus(&status);
  // Without SetMemory the expected total is the host's page count times its page size, clamped at
  // 0xFFFFFFFF in the same way.
  const uint64_t host = static_cast<uint64_t>(sysconf(_SC_PHYS_PAGES)) * static_cast<uint64_t>(sysconf(_SC_PAGE_SIZE));
  EXPECT_EQ(status.dwTotalPhys, host > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(host));
}

}  // namespace
