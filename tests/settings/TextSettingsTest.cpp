// The registered owner and organisation, and the logon notice.
#include "RegistryProbe.h"
#include "SettingsTable.h"
#include "support/HistoryTesting.h"
#include "support/TestMachine.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using probe::Stored;
using settings_test::kUserInfoKey;
using settings_test::kWinlogonKey;
using velmora::test::TestMachine;

// Copies exactly Length bytes from Buffer, so inner zero bytes show up and no terminator is
// needed.
std::string Text(const StringXP<char>& s) { return std::string(s.Buffer, s.Length); }

// An empty optional means the value is absent from the key; the Read fields give the expected
// outputs.
struct UserInfoCase {
  const char* Label;
  std::optional<Stored> Owner;
  std::optional<Stored> Organization;
  const char* ReadOwner;
  const char* ReadOrganization;
};

// Each value is read up to its first zero byte, so the DWORD 0x00414141 reads as its three nonzero
// bytes "AAA". An absent value reads as empty text.
const UserInfoCase kUserInfoCases[] = {
    {"both", probe::Sz("Ivan"), probe::Sz("Firm"), "Ivan", "Firm"},
    {"both with zero bytes", probe::Sz(std::string("Ivan\0old", 8)), probe::Sz(std::string("Firm\0", 5)), "Ivan", "Firm"},
    {"organisation only", std::nullopt, probe::Sz("Firm"), "", "Firm"},
    {"owner only", probe::Sz("Ivan"), std::nullopt, "Ivan", ""},
    {"neither", std::nullopt, std::nullopt, "", ""},
    {"empty texts", probe::Sz(""), probe::Sz(""), "", ""},
    {"of other types", probe::Dword(0x00414141), Stored{REG_BINARY, "bin"}, "AAA", "bin"},
};

TEST(UserInfoTest, ReadsEachValueOnItsOwnAndWritesBothBack) {
  TestMachine machine;
  GOptimizations g(velmora::test::HistoryFolder(machine));
  for (const UserInfoCase& c : kUserInfoCases) {
    SCOPED_TRACE(c.Label);
    probe::Put(HKEY_LOCAL_MACHINE, kUserInfoKey, "RegisteredOwner", c.Owner);
    probe::Put(HKEY_LOCAL_MACHINE, kUserInfoKey, "RegisteredOrganization", c.Organization);
    // Both outputs start as "stale" to show that each read overwrites its output, even when the
    // value is absent.
    StringXP<char> owner("stale");
    StringXP<char> organisation("stale");
    g.ReadUserInfo(&owner, &organisation);
    EXPECT_EQ(Text(owner), c.ReadOwner);
    EXPECT_EQ(Text(organisation), c.ReadOrganization);
    // Both values are always written, as their bytes without a terminator.
    g.WriteUserInfo(owner, organisation);
    // Writing back what was read turns an absent value into an empty REG_SZ and a DWORD or binary
    // value into REG_SZ text.
    EXPECT_EQ(probe::Query(HKEY_LOCAL_MACHINE, kUserInfoKey, "RegisteredOwner"), probe::Sz(c.ReadOwner));
    EXPECT_EQ(probe::Query(HKEY_LOCAL_MACHINE, kUserInfoKey, "RegisteredOrganization"), probe::Sz(c.ReadOrganization));
  }
}

TEST(UserInfoTest, TextsWithCyrillicLettersAndInnerZerosTravelAsBytes) {
  TestMachine machine;
  GOptimizations g(velmora::test::HistoryFolder(machine));
  const std::string owner = "Иван Петров";
  // All three bytes of the organisation are written, inner zero included, but reading stops at the
  // zero and gives "a".
  g.WriteUserInfo(StringXP<char>(owner), StringXP<char>(std::string("a\0b", 3)));
  EXPECT_EQ(probe::Query(HKEY_LOCAL_MACHINE, kUserInfoKey, "RegisteredOwner"), probe::Sz(owner));
  EXPECT_EQ(probe::Query(HKEY_LOCAL_MACHINE, kUserInfoKey, "RegisteredOrganization"), probe::Sz(std::string("a\0b", 3)));
  // The text fields of OPTIMIZATION_DATA serve directly as reader outputs.
  OPTIMIZATION_DATA data;
  g.ReadUserInfo(&data.RegisteredOwner, &data.RegisteredOrganization);
  EXPECT_EQ(Text(data.RegisteredOwner), owner);
  EXPECT_EQ(Text(data.RegisteredOrganization), "a");
}

// On is the reader's expected result; CaptionAfter and TextAfter give the key's state after the
// notice is written back.
struct NoticeCase {
  const char* Label;
  std::optional<Stored> Caption;
  std::optional<Stored> Text;
  bool On;
  const char* ReadCaption;
  const char* ReadText;
  // After writing the notice back as read.
  std::optional<Stored> CaptionAfter;
  std::optional<Stored> TextAfter;
};

// With only the text present, reading stops at the missing caption, so both outputs stay "stale".
// Writing off then leaves the text in place, because its removal follows the caption's.
const NoticeCase kNoticeCases[] = {
    {"both", probe::Sz("Notice"), probe::Sz(std::string("Read me\0", 8)), true, "Notice", "Read me",
     probe::Sz("Notice"), probe::Sz("Read me")},
    {"both empty", probe::Sz(""), probe::Sz(""), true, "", "", probe::Sz(""), probe::Sz("")},
    {"caption only", probe::Sz("Notice"), std::nullopt, false, "Notice", "stale", std::nullopt, std::nullopt},
    {"text only", std::nullopt, probe::Sz("Read me"), false, "stale", "stale", std::nullopt, probe::Sz("Read me")},
    {"neither", std::nullopt, std::nullopt, false, "stale", "stale", std::nullopt, std::nullopt},
};

TEST(LegalNoticeTest, OnOnlyWhenBothValuesAreReadAndOffRemovesThemInOrder) {
  TestMachine machine;
  GOptimizations g(velmora::test::HistoryFolder(machine));
  for (const NoticeCase& c : kNoticeCases) {
    SCOPED_TRACE(c.Label);
    probe::Put(HKEY_LOCAL_MACHINE, kWinlogonKey, "LegalNoticeCaption", c.Caption);
    probe::Put(HKEY_LOCAL_MACHINE, kWinlogonKey, "LegalNoticeText", c.Text);
    StringXP<char> caption("stale");
    StringXP<char> text("stale");
    const bool on = g.ReadLegalNotice(&caption, &text);
    EXPECT_EQ(on, c.On);
    EXPECT_EQ(Text(caption), c.ReadCaption);
    EXPECT_EQ(Text(text), c.ReadText);
    // Writes back exactly what was read, with its on or off flag.
    g.WriteLegalNotice(on, caption, text);
    EXPECT_EQ(probe::Query(HKEY_LOCAL_MACHINE, kWinlogonKey, "LegalNoticeCaption"), c.CaptionAfter);
    EXPECT_EQ(probe::Query(HKEY_LOCAL_MACHINE, kWinlogonKey, "LegalNoticeText"), c.TextAfter);
  }
}

TEST(LegalNoticeTest, OnWithAnEmptyMessageWritesBothValues) {
  TestMachine machine;
  GOptimizations g(velmora::test::HistoryFolder(machine));
  // An empty text with on still writes an empty REG_SZ, and reading then gives on with empty text.
  g.WriteLegalNotice(true, StringXP<char>("Caption"), StringXP<char>());
  EXPECT_EQ(probe::Query(HKEY_LOCAL_MACHINE, kWinlogonKey, "LegalNoticeCaption"), probe::Sz("Caption"));
  EXPECT_EQ(probe::Query(HKEY_LOCAL_MACHINE, kWinlogonKey, "LegalNoticeText"), probe::Sz(""));
  OPTIMIZATION_DATA data;
  EXPECT_TRUE(g.ReadLegalNotice(&data.LegalNoticeCaption, &data.LegalNoticeText));
  EXPECT_EQ(Text(data.LegalNoticeCaption), "Caption");
  EXPECT_EQ(Text(data.LegalNoticeText), "");
}

TEST(OptimizationDataTest, TextsStartEmptyAndCopiesAreDeep) {
  OPTIMIZATION_DATA data;
  for (const StringXP<char>* text :
       {&data.RegisteredOwner, &data.RegisteredOrganization, &data.LegalNoticeCaption, &data.LegalNoticeText}) {
    // A default text has no characters but a capacity of one.
    EXPECT_EQ(text->Length, 0u);
    EXPECT_EQ(text->Capacity, 1u);
  }
  data.RegisteredOwner = "Owner";
  data.MTU = 1500;
  data.LegalNotice = 1;
  OPTIMIZATION_DATA copy(data);
  // Changing the original after the copy leaves the copy's "Owner" text alone, so the copy has a
  // buffer of its own.
  data.RegisteredOwner = "Changed";
  EXPECT_EQ(Text(copy.RegisteredOwner), "Owner");
  EXPECT_EQ(copy.MTU, 1500u);
  EXPECT_EQ(copy.LegalNotice, 1);
  EXPECT_EQ(VALUE_NOT_SET, 0xFFFFFFFFu);
}

}  // namespace
