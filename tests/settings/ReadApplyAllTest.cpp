// Reading and applying all settings at once: each field of the record goes
// to its own setting, in the one fixed order.
#include "Catalog.h"
#include "History.h"
#include "RegistryProbe.h"
#include "SettingsTable.h"
#include "support/HistoryTesting.h"
#include "support/TestMachine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using settings_test::FlagRow;
using settings_test::NumberRow;
using velmora::test::TestMachine;

// Pairs a flag's member name with a pointer to that BYTE member, so a loop can set or read any
// flag of a record and match it by name to a table row.
struct FlagField {
  const char* Name;
  BYTE OPTIMIZATION_DATA::*Field;
};

struct NumberField {
  const char* Name;
  DWORD OPTIMIZATION_DATA::*Field;
};

// Stringizing the member keeps Name spelled exactly as the field, which is what the row matching
// by name relies on.
#define FIELD(f) {#f, &OPTIMIZATION_DATA::f}

// The position of a field here fixes its number in the flag test: index i gets i + 1, so the 23
// fields are numbered 1 to 23.
const FlagField kFlagFields[] = {
    FIELD(ClassicShell),        FIELD(SeparateProcess),   FIELD(NtfsDisable8dot3NameCreation),
    FIELD(NetworkPrinters),     FIELD(NetworkScheduledTasks), FIELD(MinAnimate),
    FIELD(DisablePagingExecutive), FIELD(NtfsDisableLastAccessUpdate), FIELD(CdfsCache),
    FIELD(AlwaysUnloadDLL),     FIELD(AutoEndTasks),      FIELD(AutoRestartShell),
    FIELD(KernelResident),      FIELD(IOPageLockLimit),   FIELD(LargeSystemCache),
    FIELD(CdromAutoRun),        FIELD(ClearPageFileAtShutdown), FIELD(NoInstrumentation),
    FIELD(DefaultSeparateVDM),  FIELD(EnablePMTUDiscovery), FIELD(SackOpts),
    FIELD(Tcp1323Opts),         FIELD(EnableDVDUI),
};

// Nine number fields; the DWORD and text number tables together must hold the same nine names.
const NumberField kNumberFields[] = {
    FIELD(ContigFileAllocSize), FIELD(MenuShowDelay), FIELD(WaitToKillServiceTimeout),
    FIELD(WaitToKillAppTimeout), FIELD(HungAppTimeout), FIELD(MTU),
    FIELD(TCPWindowSize),       FIELD(DefaultTTL),    FIELD(SpecialPollInterval),
};

#undef FIELD

// Copies exactly Length characters from Buffer, so the result does not depend on a terminator.
std::string Text(const StringXP<char>& s) { return std::string(s.Buffer, s.Length); }

// Joins the four flag tables and the lone IOPageLockLimit row into one list, one row per flag
// setting; rows are later found by name, so their order here does not matter.
std::vector<FlagRow> AllFlagRows() {
  std::vector<FlagRow> rows;
  for (const auto* table : {&settings_test::kRemovedWhenOffRows, &settings_test::kOneOrZeroRows,
                            &settings_test::kTextFlagRows, &settings_test::kSubkeyRows})
    rows.insert(rows.end(), table->begin(), table->end());
  rows.push_back(settings_test::kIOPageLockLimitRow);
  return rows;
}

std::vector<NumberRow> AllNumberRows() {
  std::vector<NumberRow> rows = settings_test::kDwordNumberRows;
  rows.insert(rows.end(), settings_test::kTextNumberRows.begin(), settings_test::kTextNumberRows.end());
  return rows;
}

struct ReadApplyAllTest : ::testing::Test {
  // The history must be set up with the event list before any Apply; the destructor drops the
  // optimizations object so each test starts from none.
  ReadApplyAllTest() { InitHistory(&Events); }
  ~ReadApplyAllTest() override { velmora::test::DropOptimizations(); }

  TestMachine Machine;
  std::string Folder = velmora::test::HistoryFolder(Machine);
  std::vector<HISTORY_EVENT> Events;
};

TEST_F(ReadApplyAllTest, EveryNumberAndTextReachesItsOwnSetting) {
  OPTIMIZATION_DATA data;
  DWORD n = 1000;
  // Gives the fields the distinct numbers 1000 to 1008, so a number written to another field's
  // setting reads back wrong.
  for (const NumberField& f : kNumberFields) data.*f.Field = n++;
  data.RegisteredOwner = "Owner";
  data.RegisteredOrganization = "Firm";
  data.LegalNotice = 1;
  data.LegalNoticeCaption = "Caption";
  data.LegalNoticeText = "Text";
  ApplySettings(data, HISTORY_KIND_OPTIMIZATION);

  GOptimizations& g = *Optimizations;
  const std::vector<NumberRow> rows = AllNumberRows();
  // Only the count is checked here: a field whose name has no row would still pass the inner loop
  // unnoticed.
  ASSERT_EQ(rows.size(), std::size(kNumberFields));
  OPTIMIZATION_DATA read;
  ReadCurrentSettings(&read);
  for (const NumberField& f : kNumberFields) {
    SCOPED_TRACE(f.Name);
    for (const NumberRow& row : rows) {
      if (std::string(row.Name) != f.Name) continue;
      DWORD value = 0;
      (g.*row.Read)(&value);
      EXPECT_EQ(value, data.*f.Field);
    }
    // The whole-record read must agree too, not only the per-setting readers.
    EXPECT_EQ(read.*f.Field, data.*f.Field);
  }

  StringXP<char> owner;
  StringXP<char> organisation;
  g.ReadUserInfo(&owner, &organisation);
  EXPECT_EQ(Text(owner), "Owner");
  EXPECT_EQ(Text(organisation), "Firm");
  EXPECT_EQ(Text(read.RegisteredOwner), "Owner");
  EXPECT_EQ(Text(read.RegisteredOrganization), "Firm");
  StringXP<char> caption;
  StringXP<char> text;
  EXPECT_TRUE(g.ReadLegalNotice(&caption, &text));
  EXPECT_EQ(Text(caption), "Caption");
  EXPECT_EQ(Text(text), "Text");
  EXPECT_EQ(read.LegalNotice, 1);
  EXPECT_EQ(Text(read.LegalNoticeCaption), "Caption");
  EXPECT_EQ(Text(read.LegalNoticeText), "Text");
}

// Each flag field gets its own number, 1 and up, and one Apply per bit of
// those numbers switches on the flags whose number has that bit: a setting's
// readings across the Applies spell the number of the field that reached it.
// DisablePagingExecutive, written after KernelResident on the same value,
// decides it, so both read back the number of DisablePagingExecutive.
TEST_F(ReadApplyAllTest, EveryFlagReachesItsOwnSettingAndDisablePagingExecutiveDecidesTheSharedValue) {
  GOptimizations& g = *Optimizations;
  const std::vector<FlagRow> rows = AllFlagRows();
  ASSERT_EQ(rows.size(), std::size(kFlagFields));
  // Unknown names give 0. KernelResident maps to DisablePagingExecutive's number, 7, since both
  // rows share one registry value.
  auto number = [](const std::string& name) {
    const std::string field = name == "KernelResident" ? "DisablePagingExecutive" : name;
    for (size_t i = 0; i < std::size(kFlagFields); ++i)
      if (field == kFlagFields[i].Name) return static_cast<unsigned>(i + 1);
    return 0u;
  };
  std::vector<unsigned> readByField(std::size(kFlagFields), 0);
  std::vector<unsigned> readByRow(rows.size(), 0);
  // Runs while 1 << bit is at most 23, so bits 0 to 4: five Applies, enough to spell any number up
  // to 31.
  for (unsigned bit = 0; (1u << bit) <= std::size(kFlagFields); ++bit) {
    OPTIMIZATION_DATA data;
    // For example, at bit 0 every field with an odd number is on; ClassicShell (1) is on only in
    // that pass, so its setting should read 1 in total.
    for (size_t i = 0; i < std::size(kFlagFields); ++i) data.*kFlagFields[i].Field = ((i + 1) >> bit) & 1;
    ApplySettings(data, HISTORY_KIND_OPTIMIZATION);
    OPTIMIZATION_DATA read;
    ReadCurrentSettings(&read);
    for (size_t i = 0; i < std::size(kFlagFields); ++i)
      readByField[i] |= static_cast<unsigned>(read.*kFlagFields[i].Field != 0) << bit;
    for (size_t i = 0; i < rows.size(); ++i) readByRow[i] |= static_cast<unsigned>((g.*rows[i].Read)()) << bit;
    EXPECT_EQ(read.LegalNotice, 0);
  }
  for (size_t i = 0; i < std::size(kFlagFields); ++i)
    EXPECT_EQ(readByField[i], number(kFlagFields[i].Name)) << kFlagFields[i].Name;
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(readByRow[i], number(rows[i].Name)) << rows[i].Name;
}

// The registry lists a key's values in the order they were created, so on an
// empty registry the keys that several settings share show the writing order.
TEST_F(ReadApplyAllTest, SettingsSharingAKeyAreWrittenInTheFixedOrder) {
  OPTIMIZATION_DATA data;
  // Every flag on and every number set, so each value exists and appears in the enumeration.
  for (const FlagField& f : kFlagFields) data.*f.Field = 1;
  DWORD n = 100;
  for (const NumberField& f : kNumberFields) data.*f.Field = n++;
  ApplySettings(data, HISTORY_KIND_OPTIMIZATION);

  struct SharedKey {
    HKEY Root;
    const char* Key;
    std::vector<std::string> Values;
  };
  // Each list is the order the values are expected to be created in; an extra or missing value
  // fails the comparison just as a wrong order does.
  const SharedKey keys[] = {
      {HKEY_CURRENT_USER, "Control Panel\\Desktop",
       {"WaitToKillAppTimeout", "AutoEndTasks", "HungAppTimeout", "WaitToKillServiceTimeout", "MenuShowDelay"}},
      {HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters",
       {"Tcp1323Opts", "MTU", "EnablePMTUDiscovery", "SackOpts", "DefaultTTL", "TCPWindowSize"}},
      {HKEY_LOCAL_MACHINE, settings_test::kMemoryManagementKey,
       {"ClearPageFileAtShutdown", "DisablePagingExecutive", "LargeSystemCache", "IOPageLockLimit"}},
      {HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\FileSystem",
       {"NtfsDisable8dot3NameCreation", "ContigFileAllocSize", "NtfsDisableLastAccessUpdate"}},
      {HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer",
       {"ClassicShell", "NoInstrumentation"}},
  };
  for (const SharedKey& k : keys) EXPECT_EQ(probe::ValueNames(k.Root, k.Key), k.Values) << k.Key;
}

}  // namespace
