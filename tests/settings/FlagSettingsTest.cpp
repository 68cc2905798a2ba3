// The flag settings kept as a DWORD (removed when off, or 1 and 0) and as text.
#include "RegistryProbe.h"
#include "SettingsTable.h"
#include "support/HistoryTesting.h"
#include "support/TestMachine.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using probe::Stored;
using settings_test::FlagRow;
using velmora::test::TestMachine;

// Eight bytes with a low byte of 1, which is a little-endian QWORD 1. Both DWORD flag tables
// expect it to read as off.
const std::string kQword1("\x01\0\0\0\0\0\0\0", 8);

Stored Binary(const std::string& bytes) { return Stored{REG_BINARY, bytes}; }

// What a DWORD flag reader gives for a stored value, and for Tcp1323Opts,
// which is on only for exactly 3.
struct DwordFlagCase {
  const char* Label;
  std::optional<Stored> Value;
  bool On;
  bool OnForTcp1323Opts;
};

// Any four-byte value that is not zero reads as on, whatever its type, even an SZ holding four raw
// bytes. The one-byte and two-byte texts "1" and the eight-byte QWORD read as off. For Tcp1323Opts
// only the value 3 is on, so DWORD 2 and 255 read off for it.
const DwordFlagCase kDwordFlagCases[] = {
    {"absent", std::nullopt, false, false},
    {"DWORD 0", probe::Dword(0), false, false},
    {"DWORD 1", probe::Dword(1), true, false},
    {"DWORD 2", probe::Dword(2), true, false},
    {"DWORD 3", probe::Dword(3), true, true},
    {"DWORD 255", probe::Dword(255), true, false},
    {"BINARY 01 00 00 00", Binary(probe::DwordBytes(1)), true, false},
    {"BINARY 03 00 00 00", Binary(probe::DwordBytes(3)), true, true},
    {"BINARY 00 00 00 00", Binary(probe::DwordBytes(0)), false, false},
    {"SZ of four bytes 3", probe::Sz(probe::DwordBytes(3)), true, true},
    {"SZ 1", probe::Sz("1"), false, false},
    {"SZ 1 with its zero", probe::Sz(std::string("1\0", 2)), false, false},
    {"QWORD 1", Stored{REG_QWORD, kQword1}, false, false},
};

TEST(RemovedWhenOffFlagTest, ReadsTheNumberAndWritesBackTheCanonicalForm) {
  TestMachine machine;
  GOptimizations g(velmora::test::HistoryFolder(machine));
  for (const FlagRow& row : settings_test::kRemovedWhenOffRows) {
    // Tcp1323Opts is found by name because it reads on only at 3 and is written back as 3 rather
    // than 1.
    const bool tcp = std::string(row.Name) == "Tcp1323Opts";
    for (const DwordFlagCase& c : kDwordFlagCases) {
      SCOPED_TRACE(std::string(row.Name) + ", " + c.Label);
      probe::Put(row.Root, row.Key, row.Value, c.Value);
      const bool on = (g.*row.Read)();
      EXPECT_EQ(on, tcp ? c.OnForTcp1323Opts : c.On);
      // Writing the flag back as read: on rewrites the fixed number, off removes.
      row.Write(g, on);
      // Off must leave no value at all. On must leave a REG_DWORD of 1, or 3 for Tcp1323Opts,
      // whatever type the case stored.
      const std::optional<Stored> expected = on ? std::optional(probe::Dword(tcp ? 3 : 1)) : std::nullopt;
      EXPECT_EQ(probe::Query(row.Root, row.Key, row.Value), expected);
    }
  }
  EXPECT_TRUE(machine.ErrorLogEntries().empty());
}

// Each row gets a fresh machine, so its key starts missing. The read creates the key, and writing
// off must then leave it holding zero values instead of storing a 0.
TEST(RemovedWhenOffFlagTest, MissingKeyIsCreatedAndOffLeavesItEmpty) {
  for (const FlagRow& row : settings_test::kRemovedWhenOffRows) {
    SCOPED_TRACE(row.Name);
    TestMachine machine;
    GOptimizations g(velmora::test::HistoryFolder(machine));
    EXPECT_FALSE((g.*row.Read)());
    EXPECT_TRUE(probe::KeyExists(row.Root, row.Key));
    row.Write(g, false);
    EXPECT_TRUE(probe::KeyExists(row.Root, row.Key));
    EXPECT_EQ(probe::ValueCount(row.Root, row.Key), 0u);
    EXPECT_TRUE(machine.ErrorLogEntries().empty());
  }
}

// ClassicShell and NoInstrumentation are switched on and off in turn. Each off write must delete
// only its own value, so the other flag keeps reading on.
TEST(RemovedWhenOffFlagTest, RemovingOneValueLeavesItsNeighbourInTheKey) {
  TestMachine machine;
  GOptimizations g(velmora::test::HistoryFolder(machine));
  g.WriteClassicShell(1);
  g.WriteNoInstrumentation(1);
  g.WriteClassicShell(0);
  EXPECT_FALSE(g.ReadClassicShell());
  EXPECT_TRUE(g.ReadNoInstrumentation());
  g.WriteClassicShell(1);
  g.WriteNoInstrumentation(0);
  EXPECT_TRUE(g.ReadClassicShell());
  EXPECT_FALSE(g.ReadNoInstrumentation());
}

// Unlike the removed-when-off table, this one includes 0xFFFFFFFF, which reads on, and drops the
// cases for 3, since no row here treats 3 specially.
const DwordFlagCase kOneOrZeroCases[] = {
    {"absent", std::nullopt, false, false},
    {"DWORD 0", probe::Dword(0), false, false},
    {"DWORD 1", probe::Dword(1), true, false},
    {"DWORD 2", probe::Dword(2), true, false},
    {"DWORD 255", probe::Dword(255), true, false},
    {"DWORD 0xFFFFFFFF", probe::Dword(0xFFFFFFFF), true, false},
    {"BINARY 01 00 00 00", Binary(probe::DwordBytes(1)), true, false},
    {"BINARY 00 00 00 00", Binary(probe::DwordBytes(0)), false, false},
    {"SZ 1", probe::Sz("1"), false, false},
    {"SZ 1 with its zero", probe::Sz(std::string("1\0", 2)), false, false},
    {"QWORD 1", Stored{REG_QWORD, kQword1}, false, false},
};

// Off is written back as an explicit REG_DWORD 0, never removed, and on as REG_DWORD 1, whatever
// type the case held.
TEST(OneOrZeroFlagTest, ReadsTheNumberAndAlwaysWritesOneOrZero) {
  TestMachine machine;
  GOptimizations g(velmora::test::HistoryFolder(machine));
  for (const FlagRow& row : settings_test::kOneOrZeroRows) {
    for (const DwordFlagCase& c : kOneOrZeroCases) {
      SCOPED_TRACE(std::string(row.Name) + ", " + c.Label);
      probe::Put(row.Root, row.Key, row.Value, c.Value);
      const bool on = (g.*row.Read)();
      EXPECT_EQ(on, c.On);
      row.Write(g, on);
      EXPECT_EQ(probe::Query(row.Root, row.Key, row.Value), probe::Dword(on ? 1 : 0));
    }
  }
  EXPECT_TRUE(machine.ErrorLogEntries().empty());
}

// Unlike the removed-when-off rows, off here leaves a DWORD 0 in the newly created key.
TEST(OneOrZeroFlagTest, MissingKeyIsCreatedAndOffWritesAZero) {
  for (const FlagRow& row : settings_test::kOneOrZeroRows) {
    SCOPED_TRACE(row.Name);
    TestMachine machine;
    GOptimizations g(velmora::test::HistoryFolder(machine));
    EXPECT_FALSE((g.*row.Read)());
    EXPECT_TRUE(probe::KeyExists(row.Root, row.Key));
    row.Write(g, false);
    EXPECT_EQ(probe::Query(row.Root, row.Key, row.Value), probe::Dword(0));
  }
}

// The cases run one after another on the same machine, so each starts from the state the previous
// one left. The stored DisablePagingExecutive always equals the second write. ReadKernelResident
// follows that stored value, so both readers agree: for {true, false}, both read false.
TEST(OneOrZeroFlagTest, DisablePagingExecutiveWinsOverKernelResidentWrittenBeforeIt) {
  struct Case {
    bool KernelResident;
    bool DisablePagingExecutive;
  };
  const Case cases[] = {{true, false}, {false, true}, {true, true}, {false, false}};
  TestMachine machine;
  GOptimizations g(velmora::test::HistoryFolder(machine));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.KernelResident) + std::to_string(c.DisablePagingExecutive));
    g.WriteKernelResident(c.KernelResident);
    g.WriteDisablePagingExecutive(c.DisablePagingExecutive);
    EXPECT_EQ(probe::Query(HKEY_LOCAL_MACHINE, settings_test::kMemoryManagementKey, "DisablePagingExecutive"),
              probe::Dword(c.DisablePagingExecutive ? 1 : 0));
    EXPECT_EQ(g.ReadKernelResident(), c.DisablePagingExecutive);
    EXPECT_EQ(g.ReadDisablePagingExecutive(), c.DisablePagingExecutive);
  }
}

// The value is planted under a lower-cased name with 3, which every row reads as on, Tcp1323Opts
// included. Querying the canonical name after the write must give 1, or 3 for Tcp1323Opts. Remove
// clears the value before the next row.
TEST(DwordFlagTest, ValueNamedInOtherLetterCaseIsReadAndRewritten) {
  TestMachine machine;
  GOptimizations g(velmora::test::HistoryFolder(machine));
  const std::vector<FlagRow> rows[] = {settings_test::kRemovedWhenOffRows, settings_test::kOneOrZeroRows};
  for (const auto& table : rows) {
    for (const FlagRow& row : table) {
      SCOPED_TRACE(row.Name);
      std::string lower = row.Value;
      for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      probe::PlantDword(row.Root, row.Key, lower, 3);
      EXPECT_TRUE((g.*row.Read)());
      row.Write(g, true);
      EXPECT_EQ(probe::Query(row.Root, row.Key, row.Value), probe::Dword(std::string(row.Name) == "Tcp1323Opts" ? 3 : 1));
      probe::Remove(row.Root, row.Key, row.Value);
    }
  }
}

// The text flags: which stored texts read as on.
enum Column { Ones, Vdm, Dvd, Number };

struct TextFlagRule {
  Column Test;
  const char* OnText;
  const char* OffText;  // null: removed when off
};

// Rules are paired with settings_test::kTextFlagRows by index, so this order must match that
// table.
const TextFlagRule kTextFlagRules[] = {
    {Ones, "1", "0"},        // MinAnimate
    {Ones, "1", "0"},        // AutoEndTasks
    {Vdm, "yes", "no"},      // DefaultSeparateVDM
    {Dvd, "Yes", "No"},      // EnableDVDUI
    {Number, "1", nullptr},  // AlwaysUnloadDLL
};

struct TextFlagCase {
  const char* Label;
  std::optional<Stored> Value;
  // Indexed by Column: Ones, Vdm, Dvd, Number.
  bool On[4];  // by Column
};

// Text ends at the first zero byte, so "Yes\0No" counts as "Yes". The Number column wraps:
// 4294967297 is 2^32+1, which is 1 modulo 2^32, so it reads on. DWORD 1 is the bytes 01 00 00 00,
// whose text is one control byte, so it is off everywhere. BINARY "1" is read as text despite its
// type.
const TextFlagCase kTextFlagCases[] = {
    {"absent", std::nullopt, {false, false, false, false}},
    {"1", probe::Sz("1"), {true, false, false, true}},
    {"1 with its zero", probe::Sz(std::string("1\0", 2)), {true, false, false, true}},
    {"01", probe::Sz("01"), {false, false, false, true}},
    {"blank 1", probe::Sz(" 1"), {false, false, false, true}},
    {"1 blank", probe::Sz("1 "), {false, false, false, true}},
    {"0", probe::Sz("0"), {false, false, false, false}},
    {"yes", probe::Sz("yes"), {false, true, false, false}},
    {"YES", probe::Sz("YES"), {false, true, false, false}},
    {"Yes", probe::Sz("Yes"), {false, true, true, false}},
    {"Yes with zero and more", probe::Sz(std::string("Yes\0No", 6)), {false, true, true, false}},
    {"yes blank", probe::Sz("yes "), {false, false, false, false}},
    {"empty", probe::Sz(""), {false, false, false, false}},
    {"abc", probe::Sz("abc"), {false, false, false, false}},
    {"0x1", probe::Sz("0x1"), {false, false, false, false}},
    {"2", probe::Sz("2"), {false, false, false, true}},
    {"-1", probe::Sz("-1"), {false, false, false, true}},
    {"blank 7", probe::Sz(" 7"), {false, false, false, true}},
    {"2 to the 32 wraps to 0", probe::Sz("4294967296"), {false, false, false, false}},
    {"2 to the 32 and 1 wraps to 1", probe::Sz("4294967297"), {false, false, false, true}},
    {"DWORD 1", probe::Dword(1), {false, false, false, false}},
    {"BINARY 1", Binary("1"), {true, false, false, true}},
};

TEST(TextFlagTest, ReadsTheTextAndWritesBackTheOnOrOffText) {
  TestMachine machine;
  GOptimizations g(velmora::test::HistoryFolder(machine));
  // The count check guards the index pairing of rows and rules below.
  ASSERT_EQ(settings_test::kTextFlagRows.size(), std::size(kTextFlagRules));
  for (size_t i = 0; i < settings_test::kTextFlagRows.size(); ++i) {
    const FlagRow& row = settings_test::kTextFlagRows[i];
    const TextFlagRule& rule = kTextFlagRules[i];
    for (const TextFlagCase& c : kTextFlagCases) {
      SCOPED_TRACE(std::string(row.Name) + ", " + c.Label);
      probe::Put(row.Root, row.Key, row.Value, c.Value);
      const bool on = (g.*row.Read)();
      EXPECT_EQ(on, c.On[rule.Test]);
      row.Write(g, on);
      // A null OffText, which is AlwaysUnloadDLL's, means off must leave no value.
      const char* text = on ? rule.OnText : rule.OffText;
      const std::optional<Stored> expected = text != nullptr ? std::optional(probe::Sz(text)) : std::nullopt;
      EXPECT_EQ(probe::Query(row.Root, row.Key, row.Value), expected);
    }
  }
  EXPECT_TRUE(machine.ErrorLogEntries().empty());
}

// A read creates each text row's key. Only the last row, AlwaysUnloadDLL, is then written off,
// because it is the only rule with a null OffText. This relies on it staying last in
// kTextFlagRows.
TEST(TextFlagTest, MissingKeyIsCreatedAndAlwaysUnloadDLLOffLeavesItEmpty) {
  for (const FlagRow& row : settings_test::kTextFlagRows) {
    SCOPED_TRACE(row.Name);
    TestMachine machine;
    GOptimizations g(velmora::test::HistoryFolder(machine));
    EXPECT_FALSE((g.*row.Read)());
    EXPECT_TRUE(probe::KeyExists(row.Root, row.Key));
  }
  TestMachine machine;
  GOptimizations g(velmora::test::HistoryFolder(machine));
  const FlagRow& unload = settings_test::kTextFlagRows.back();
  unload.Write(g, false);
  EXPECT_TRUE(probe::KeyExists(unload.Root, unload.Key));
  EXPECT_EQ(probe::ValueCount(unload.Root, unload.Key), 0u);
  EXPECT_TRUE(machine.ErrorLogEntries().empty());
}

// Values planted under lower-case and upper-case names must still be found. "Yes" reads on under
// both the Ones-free Vdm rule and case-insensitive matching.
TEST(TextFlagTest, ValueNamedInOtherLetterCaseIsFound) {
  TestMachine machine;
  GOptimizations g(velmora::test::HistoryFolder(machine));
  probe::Plant(HKEY_CURRENT_USER, "Control Panel\\Desktop\\WindowMetrics", "minanimate", REG_SZ, "1");
  probe::Plant(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\WOW", "DEFAULTSEPARATEVDM", REG_SZ, "Yes");
  EXPECT_TRUE(g.ReadMinAnimate());
  EXPECT_TRUE(g.ReadDefaultSeparateVDM());
}

}  // namespace
