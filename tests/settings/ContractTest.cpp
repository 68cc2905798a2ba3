// What every reader and writer shares: keys created on reading, failure
// values, silent writers, the user account and bytes of any kind.
#include "RegistryProbe.h"
#include "SettingsTable.h"
#include "support/HistoryTesting.h"
#include "support/TestMachine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using settings_test::AllSettings;
using settings_test::AnySetting;
using settings_test::Kind;
using velmora::test::TestMachine;

// On a fresh machine no setting's key exists before reading, and each read returns that setting's
// FailureOutcome. Afterwards every key exists, so reading alone creates the keys. The error log
// must stay empty, so a missing key or value is not treated as an error.
TEST(SettingsContractTest, EmptyRegistryReadsEveryFailureValueAndCreatesEveryKey) {
  TestMachine machine;
  GOptimizations g(velmora::test::HistoryFolder(machine));
  for (const AnySetting& s : AllSettings()) EXPECT_FALSE(probe::KeyExists(s.Root, s.Key)) << s.Name;
  for (const AnySetting& s : AllSettings()) EXPECT_EQ(s.Read(g), s.FailureOutcome) << s.Name;
  for (const AnySetting& s : AllSettings()) EXPECT_TRUE(probe::KeyExists(s.Root, s.Key)) << s.Name;
  EXPECT_TRUE(machine.ErrorLogEntries().empty());
}

// Each writer gets its off or not-set argument on an empty registry, so it has nothing to remove.
// Calling WriteSackOpts(1) last, inside EXPECT_NO_THROW, checks that none of the earlier writers
// stops the sequence.
TEST(SettingsContractTest, WritersThatFindNothingToRemoveStaySilentAndTheNextOneRuns) {
  TestMachine machine;
  GOptimizations g(velmora::test::HistoryFolder(machine));
  const StringXP<char> none;
  EXPECT_NO_THROW({
    g.WriteClassicShell(0);
    g.WriteAlwaysUnloadDLL(false);
    g.WriteNetworkPrinters(0);
    g.WriteCdfsCache(0);
    g.WriteIOPageLockLimit(0);
    g.WriteMTU(VALUE_NOT_SET);
    g.WriteHungAppTimeout(VALUE_NOT_SET);
    g.WriteLegalNotice(false, none, none);
    g.WriteSackOpts(1);
  });
  // Reading on shows that the last writer in the block really stored its value.
  EXPECT_TRUE(g.ReadSackOpts());
  EXPECT_TRUE(machine.ErrorLogEntries().empty());
}

// One entry of the registry layer for a key it could neither open nor create.
void ExpectKeyFailureEntry(const std::string& entry) {
  // Matches substrings of the log entry's location and message, so if the registry layer's log
  // text changes, both expectations must change with it.
  EXPECT_NE(entry.find("secondary\\RegProcessor\\RegProcessor line 175: "), std::string::npos) << entry;
  EXPECT_NE(entry.find("CreateRegistryKey: RegCreateKeyEx - Registry error occurred"), std::string::npos) << entry;
}

// The first phase writes every setting on as the starting account and records what each read
// returns. Each result must differ from FailureOutcome, so the second phase can tell a real read
// from a failed one.
TEST(SettingsContractTest, UserAccountReadsMachineSettingsAsOffWithOneLogEntryEach) {
  TestMachine machine;
  GOptimizations g(velmora::test::HistoryFolder(machine));
  std::vector<std::string> onOutcomes;
  for (const AnySetting& s : AllSettings()) {
    s.WriteOn(g);
    onOutcomes.push_back(s.Read(g));
    EXPECT_NE(onOutcomes.back(), s.FailureOutcome) << s.Name;
  }
  // Under the "user" account, each HKEY_LOCAL_MACHINE setting must read as FailureOutcome and add
  // exactly one log entry. Settings under other roots must read back their recorded on outcome and
  // add no entry.
  machine.SetAccount("user");
  for (size_t i = 0; i < AllSettings().size(); ++i) {
    const AnySetting& s = AllSettings()[i];
    SCOPED_TRACE(s.Name);
    const size_t before = machine.ErrorLogEntries().size();
    const std::string outcome = s.Read(g);
    const std::vector<std::string> entries = machine.ErrorLogEntries();
    if (s.Root == HKEY_LOCAL_MACHINE) {
      EXPECT_EQ(outcome, s.FailureOutcome);
      // ASSERT rather than EXPECT, because entries.back() below would otherwise inspect an earlier
      // entry or none at all.
      ASSERT_EQ(entries.size(), before + 1);
      ExpectKeyFailureEntry(entries.back());
    } else {
      EXPECT_EQ(outcome, onOutcomes[i]);
      EXPECT_EQ(entries.size(), before);
    }
  }
}

// Writes made as "user" add one log entry for each HKEY_LOCAL_MACHINE setting and none for the
// others. Reading back as "administrator" shows that machine settings were never stored, since
// they still read as failure, while the other settings were.
TEST(SettingsContractTest, UserAccountWritesOnlyTheCurrentUsersSettings) {
  TestMachine machine;
  machine.SetAccount("user");
  GOptimizations g(velmora::test::HistoryFolder(machine));
  for (const AnySetting& s : AllSettings()) {
    SCOPED_TRACE(s.Name);
    const size_t before = machine.ErrorLogEntries().size();
    s.WriteOn(g);
    EXPECT_EQ(machine.ErrorLogEntries().size(), before + (s.Root == HKEY_LOCAL_MACHINE ? 1 : 0));
  }
  machine.SetAccount("administrator");
  for (const AnySetting& s : AllSettings()) {
    SCOPED_TRACE(s.Name);
    const std::string outcome = s.Read(g);
    if (s.Root == HKEY_LOCAL_MACHINE)
      EXPECT_EQ(outcome, s.FailureOutcome);
    else
      EXPECT_NE(outcome, s.FailureOutcome);
  }
}

// Cuts the bytes at the first zero byte. With no zero byte, find returns npos and substr keeps the
// whole string; for example, "ab\0\0cd\0" gives "ab".
std::string TextOf(const std::string& bytes) { return bytes.substr(0, bytes.find('\0')); }

// What a reader gives for a value of these bytes. The bytes are chosen so
// that none reads as a number or an on text: never four bytes long, no
// leading digit, no "1", "yes" or "Yes" before a zero byte.
std::string Expected(const AnySetting& s, const std::string& bytes) {
  // A presence check is on whenever the value exists, and a text number reads as 0. User info and
  // the legal notice echo the text up to the first zero byte into each of their text fields. Every
  // other kind reads as its failure value.
  switch (s.SettingKind) {
    case Kind::ValuePresence:
      return "1";
    case Kind::TextNumber:
      return "0";
    case Kind::UserInfo:
      return TextOf(bytes) + "|" + TextOf(bytes);
    case Kind::LegalNotice:
      return "1|" + TextOf(bytes) + "|" + TextOf(bytes);
    default:
      return s.FailureOutcome;
  }
}

TEST(SettingsContractTest, NoBytesOfAnyTypeUpsetAReader) {
  // Fills 64 KiB with bytes from 0x80 to 0xFE: (i*7)%0x7F runs over 0..126, and adding 0x80 shifts
  // that range, so no byte is zero or an ASCII digit.
  std::string varied(64 * 1024, '\0');
  for (size_t i = 0; i < varied.size(); ++i) varied[i] = static_cast<char>(0x80 + (i * 7) % 0x7F);
  const std::string payloads[] = {
      "",
      std::string(64 * 1024, 'z'),
      varied,
      std::string("ab\0\0cd\0", 7),
      std::string("\0" "1", 2),
      std::string("\x01\0\0", 3),
      std::string("\x03\0\0\0\0\0\0\0", 8),
      "\xFF\xFF\xFF\xFF\xFF",
      "Yes!!",
  };
  // The bare numbers 9, 10 and 0xFFFFFFFF are listed alongside the named type constants.
  const DWORD types[] = {REG_NONE,      REG_SZ,        REG_EXPAND_SZ, REG_BINARY,   REG_DWORD,
                         REG_DWORD_BIG_ENDIAN, REG_LINK, REG_MULTI_SZ, REG_RESOURCE_LIST, 9, 10, REG_QWORD, 0xFFFFFFFF};
  TestMachine machine;
  GOptimizations g(velmora::test::HistoryFolder(machine));
  for (const std::string& bytes : payloads) {
    for (const DWORD type : types) {
      SCOPED_TRACE("type " + std::to_string(type) + ", " + std::to_string(bytes.size()) + " bytes");
      // Every value name of every setting is planted with the same type and bytes before any read,
      // so a reader that consults several values finds all of them replaced.
      for (const AnySetting& s : AllSettings())
        for (const std::string& value : s.Values) probe::Plant(s.Root, s.Key, value, type, bytes);
      for (const AnySetting& s : AllSettings()) EXPECT_EQ(s.Read(g), Expected(s, bytes)) << s.Name;
    }
  }
  // Not one log entry is allowed across all 9 payloads times 13 types.
  EXPECT_TRUE(machine.ErrorLogEntries().empty());
}

}  // namespace
