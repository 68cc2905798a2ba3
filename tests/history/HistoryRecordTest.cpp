// The stored record of an event field by field: every flag and number holds a
// value of its own, so that two fields that trade places in the record show
// in its bytes and in what reads back.
#include "HistoryEvent.h"
#include "support/HistoryTesting.h"
#include "support/SettingsTesting.h"
#include "support/TestMachine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <string>

namespace {

using velmora::test::Describe;
using velmora::test::HistoryFolder;
using velmora::test::ReadHostFile;
using velmora::test::TestMachine;

// Flag n of the record (from 0) holds 0x11 + n, number n holds 0xA1B2C300 + n
// with its bytes running 00+n C3 B2 A1; the texts differ in length and content.
HISTORY_EVENT DistinctEvent() {
  HISTORY_EVENT e;
  e.Kind = 0x5A;
  uint8_t flag = 0x11;
#define VELMORA_DISTINCT_FLAG(f) e.f = flag++;
  VELMORA_FLAGS(VELMORA_DISTINCT_FLAG)
#undef VELMORA_DISTINCT_FLAG
  DWORD number = 0xA1B2C300;
#define VELMORA_DISTINCT_NUMBER(f) e.f = number++;
  VELMORA_NUMBERS(VELMORA_DISTINCT_NUMBER)
#undef VELMORA_DISTINCT_NUMBER
  e.RegisteredOwner = "Own";
  e.RegisteredOrganization = "Orga";
  e.LegalNoticeCaption = "C";
  e.LegalNoticeText = "Te";
  return e;
}

// Bytes written as pairs of hex digits, blanks between them ignored.
std::string Hex(const char* digits) {
  std::string bytes;
  for (const char* p = digits; *p != 0;) {
    if (*p == ' ') {
      ++p;
      continue;
    }
    bytes += static_cast<char>(std::stoi(std::string(p, 2), nullptr, 16));
    p += 2;
  }
  return bytes;
}

// The record DistinctEvent stores, after its deleted word and time.
const std::string kDistinctPayload = Hex(
    "5A"                                                // Kind
    "11 12 13 14 15 16 17 18 19 1A 1B 1C"               // ClassicShell .. AutoRestartShell
    "1D 1E 1F 20 21 22 23 24 25 26 27 28"               // KernelResident .. LegalNotice
    "00 C3 B2 A1  01 C3 B2 A1  02 C3 B2 A1"             // ContigFileAllocSize, MenuShowDelay, WaitToKillServiceTimeout
    "03 C3 B2 A1  04 C3 B2 A1  05 C3 B2 A1"             // WaitToKillAppTimeout, HungAppTimeout, MTU
    "06 C3 B2 A1  07 C3 B2 A1  08 C3 B2 A1"             // TCPWindowSize, DefaultTTL, SpecialPollInterval
    "03 00 00 00 4F 77 6E  04 00 00 00 4F 72 67 61"     // RegisteredOwner, RegisteredOrganization
    "01 00 00 00 43  02 00 00 00 54 65");               // LegalNoticeCaption, LegalNoticeText

struct HistoryRecord : ::testing::Test {
  TestMachine Machine;
  std::string Folder = HistoryFolder(Machine);
  GOptimizations History{Folder};
};

TEST_F(HistoryRecord, EveryFieldStandsAtItsOwnPlaceInTheStoredBytes) {
  HISTORY_EVENT e = DistinctEvent();
  const int32_t before = static_cast<int32_t>(std::time(nullptr));
  History.AddEvent(e);
  const int32_t after = static_cast<int32_t>(std::time(nullptr));

  const std::string data = ReadHostFile(Machine.Program / "history" / "fs");
  const size_t length = 8 + kDistinctPayload.size();
  ASSERT_GE(data.size(), 20 + length);
  const std::string record = data.substr(20, length);
  EXPECT_EQ(record.substr(0, 4), std::string(4, '\0'));
  const auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(record[i])); };
  const int32_t time = static_cast<int32_t>(byte(4) | byte(5) << 8 | byte(6) << 16 | byte(7) << 24);
  EXPECT_GE(time, before);
  EXPECT_LE(time, after);
  EXPECT_EQ(record.substr(8), kDistinctPayload);
  // The start cluster's length word: the record ends with its last text.
  EXPECT_EQ(data.substr(16, 4), Hex("5F 00 00 00"));
}

TEST_F(HistoryRecord, EveryFieldReadsBackAsItWasStored) {
  HISTORY_EVENT stored = DistinctEvent();
  const int32_t before = static_cast<int32_t>(std::time(nullptr));
  History.AddEvent(stored);
  History.AddEvent(stored);
  const int32_t after = static_cast<int32_t>(std::time(nullptr));

  HISTORY_EVENT read;
  History.GetEvent(2, read);
  EXPECT_EQ(read.Found, 1);
  EXPECT_EQ(read.RecordID, 2);
  EXPECT_EQ(read.Deleted, 0);
  EXPECT_EQ(read.Kind, stored.Kind);
  EXPECT_EQ(Describe(read, '\n'), Describe(stored, '\n'));

  HISTORY_EVENT listed;
  History.GetFirstEvent(listed);
  EXPECT_EQ(listed.RecordID, 1);
  EXPECT_EQ(listed.Kind, stored.Kind);
  EXPECT_EQ(Describe(listed, '\n'), Describe(stored, '\n'));
  EXPECT_GE(listed.Time, before);
  EXPECT_LE(listed.Time, read.Time);
  EXPECT_LE(read.Time, after);
}

}  // namespace
