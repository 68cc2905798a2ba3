// The number settings: DWORDs removed when not set, and decimal texts.
#include "RegistryProbe.h"
#include "SettingsTable.h"
#include "support/HistoryTesting.h"
#include "support/TestMachine.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using probe::Stored;
using settings_test::NumberRow;
using velmora::test::TestMachine;

// Read is the number the reader must leave in the output variable.
struct ReadCase {
  const char* Label;
  std::optional<Stored> Value;
  DWORD Read;
};

// Exactly four bytes of any type are read as a little-endian DWORD; for example, SZ "1500" is the
// bytes 31 35 30 30, which gives 0x30303531. Other lengths read as VALUE_NOT_SET, and so does a
// stored 0xFFFFFFFF.
const ReadCase kDwordReadCases[] = {
    {"absent", std::nullopt, VALUE_NOT_SET},
    {"DWORD 1500", probe::Dword(1500), 1500},
    {"DWORD 0", probe::Dword(0), 0},
    {"DWORD 0xFFFFFFFF", probe::Dword(0xFFFFFFFF), VALUE_NOT_SET},
    {"BINARY of four bytes", Stored{REG_BINARY, std::string("\x01\x02\x03\x04", 4)}, 0x04030201},
    {"SZ of four characters", probe::Sz("1500"), 0x30303531},
    {"SZ of two characters", probe::Sz("15"), VALUE_NOT_SET},
    {"empty", Stored{REG_BINARY, ""}, VALUE_NOT_SET},
    {"QWORD", Stored{REG_QWORD, std::string("\x05\0\0\0\0\0\0\0", 8)}, VALUE_NOT_SET},
};

TEST(DwordNumberTest, ReadsFourBytesAndWritesBackTheSameNumber) {
  TestMachine machine;
  GOptimizations g(velmora::test::HistoryFolder(machine));
  for (const NumberRow& row : settings_test::kDwordNumberRows) {
    for (const ReadCase& c : kDwordReadCases) {
      SCOPED_TRACE(std::string(row.Name) + ", " + c.Label);
      probe::Put(row.Root, row.Key, row.Value, c.Value);
      // Starting at 12345 makes a reader that leaves the output untouched fail every case.
      DWORD value = 12345;
      (g.*row.Read)(&value);
      EXPECT_EQ(value, c.Read);
      // Written back as read: a number as a DWORD, VALUE_NOT_SET removed.
      (g.*row.Write)(value);
      const std::optional<Stored> expected =
          value == VALUE_NOT_SET ? std::nullopt : std::optional(probe::Dword(value));
      EXPECT_EQ(probe::Query(row.Root, row.Key, row.Value), expected);
    }
  }
  EXPECT_TRUE(machine.ErrorLogEntries().empty());
}

// 1500 is 0x05DC, stored in little-endian order as DC 05 00 00.
TEST(DwordNumberTest, Mtu1500IsStoredAsItsFourBytes) {
  TestMachine machine;
  GOptimizations g(velmora::test::HistoryFolder(machine));
  g.WriteMTU(1500);
  EXPECT_EQ(probe::Query(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters", "MTU"),
            (Stored{REG_DWORD, std::string("\xDC\x05\0\0", 4)}));
}

// A value count of 1 shows that the write under the canonical name replaced the lower-case value
// instead of adding a second one.
TEST(DwordNumberTest, ContigFileAllocSizeReachesTheSameKeyAsSYSTEM) {
  TestMachine machine;
  GOptimizations g(velmora::test::HistoryFolder(machine));
  probe::PlantDword(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\FileSystem", "contigfileallocsize", 512);
  DWORD value = 0;
  g.ReadContigFileAllocSize(&value);
  EXPECT_EQ(value, 512u);
  g.WriteContigFileAllocSize(1024);
  EXPECT_EQ(probe::Query(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\FileSystem", "ContigFileAllocSize"),
            probe::Dword(1024));
  EXPECT_EQ(probe::ValueCount(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\FileSystem"), 1u);
}

// Per these cases, leading blanks and a plus sign are skipped and digits are read until the first
// non-digit. A leading letter, an empty text or a first zero byte gives 0. "-2" gives 0xFFFFFFFE,
// and 4294967296 wraps to 0. DWORD 400 is the bytes 90 01 00 00, which start with no digit, so it
// reads 0.
const ReadCase kTextReadCases[] = {
    {"absent", std::nullopt, VALUE_NOT_SET},
    {"5000", probe::Sz("5000"), 5000},
    {"5000 with its zero", probe::Sz(std::string("5000\0", 5)), 5000},
    {"blanks before digits", probe::Sz("  \t5000"), 5000},
    {"plus sign and tail", probe::Sz("+12ms"), 12},
    {"letter first", probe::Sz("x5000"), 0},
    {"empty", probe::Sz(""), 0},
    {"zero byte first", probe::Sz(std::string("\0" "42", 3)), 0},
    {"-1", probe::Sz("-1"), VALUE_NOT_SET},
    {"-2", probe::Sz("-2"), 0xFFFFFFFE},
    {"largest", probe::Sz("4294967295"), VALUE_NOT_SET},
    {"one past the largest wraps", probe::Sz("4294967296"), 0},
    {"DWORD 400", probe::Dword(400), 0},
    {"BINARY digits", Stored{REG_BINARY, "250"}, 250},
};

TEST(TextNumberTest, ReadsTheDecimalTextAndWritesBackItsDigits) {
  TestMachine machine;
  GOptimizations g(velmora::test::HistoryFolder(machine));
  for (const NumberRow& row : settings_test::kTextNumberRows) {
    // MenuShowDelay is the one text row that stores "400" when given VALUE_NOT_SET, instead of
    // removing the value.
    const bool menu = std::string(row.Name) == "MenuShowDelay";
    for (const ReadCase& c : kTextReadCases) {
      SCOPED_TRACE(std::string(row.Name) + ", " + c.Label);
      probe::Put(row.Root, row.Key, row.Value, c.Value);
      DWORD value = 12345;
      (g.*row.Read)(&value);
      EXPECT_EQ(value, c.Read);
      (g.*row.Write)(value);
      std::optional<Stored> expected;
      if (value != VALUE_NOT_SET)
        expected = probe::Sz(std::to_string(value));
      else if (menu)
        expected = probe::Sz("400");
      EXPECT_EQ(probe::Query(row.Root, row.Key, row.Value), expected);
    }
  }
  EXPECT_TRUE(machine.ErrorLogEntries().empty());
}

TEST(TextNumberTest, NumbersAreWrittenAsBareDigits) {
  // 4294967294 must come out as ten bare digits, with no sign or padding.
  const DWORD cases[] = {20000, 0, 1, 4294967294u};
  TestMachine machine;
  GOptimizations g(velmora::test::HistoryFolder(machine));
  for (DWORD number : cases) {
    g.WriteWaitToKillAppTimeout(number);
    EXPECT_EQ(probe::Query(HKEY_CURRENT_USER, "Control Panel\\Desktop", "WaitToKillAppTimeout"),
              probe::Sz(std::to_string(number)));
  }
}

TEST(NumberTest, MissingKeyIsCreatedAndNotSetLeavesItEmpty) {
  // Covers all DWORD rows plus every text row after the first, each on its own fresh machine.
  std::vector<NumberRow> rows = settings_test::kDwordNumberRows;
  rows.insert(rows.end(), settings_test::kTextNumberRows.begin() + 1, settings_test::kTextNumberRows.end());
  for (const NumberRow& row : rows) {
    SCOPED_TRACE(row.Name);
    TestMachine machine;
    GOptimizations g(velmora::test::HistoryFolder(machine));
    DWORD value = 0;
    (g.*row.Read)(&value);
    EXPECT_EQ(value, VALUE_NOT_SET);
    EXPECT_TRUE(probe::KeyExists(row.Root, row.Key));
    (g.*row.Write)(VALUE_NOT_SET);
    EXPECT_TRUE(probe::KeyExists(row.Root, row.Key));
    EXPECT_EQ(probe::ValueCount(row.Root, row.Key), 0u);
    EXPECT_TRUE(machine.ErrorLogEntries().empty());
  }
}

// Both a DWORD name and a text name are matched regardless of letter case.
TEST(NumberTest, ValueNamedInOtherLetterCaseIsFound) {
  TestMachine machine;
  GOptimizations g(velmora::test::HistoryFolder(machine));
  probe::PlantDword(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters", "mtu", 576);
  probe::Plant(HKEY_CURRENT_USER, "Control Panel\\Desktop", "HUNGAPPTIMEOUT", REG_SZ, "3000");
  DWORD mtu = 0;
  DWORD hung = 0;
  g.ReadMTU(&mtu);
  g.ReadHungAppTimeout(&hung);
  EXPECT_EQ(mtu, 576u);
  EXPECT_EQ(hung, 3000u);
}

}  // namespace
