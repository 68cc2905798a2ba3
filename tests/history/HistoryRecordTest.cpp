// The stored record of an event field by field: every flag and number holds a
// value of its own, so that two fields that trade places in the record show
// in its bytes and in what reads back. Records of any payload, whole or cut
// short, read back as their bytes say field after field.
#include "HistoryEvent.h"
#include "XFileSystem/XFSWrapper.h"
#include "support/HistoryTesting.h"
#include "support/SettingsTesting.h"
#include "support/TestMachine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using velmora::test::Describe;
using velmora::test::HistoryFolder;
using velmora::test::ReadHostFile;
using velmora::test::TestMachine;
using velmora::test::ThrownText;
using velmora::test::WriteHostFile;
namespace fs = std::filesystem;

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

// Record 2's start cluster claims a hundred bytes more than it holds: its
// payload is whole all the same, and reads as it was stored.
TEST_F(HistoryRecord, PayloadWholeInARecordThatClaimsMoreReadsBack) {
  HISTORY_EVENT stored = DistinctEvent();
  for (int i = 0; i < 3; ++i) History.AddEvent(stored);
  // Damaged once mounted: a mount drops a record whose chain holds less
  // than it claims.
  GOptimizations reopened(Folder);
  const fs::path data = Machine.Program / "history" / "fs";
  std::string bytes = ReadHostFile(data);
  ASSERT_EQ(bytes.substr(532 + 16, 4), Hex("5F 00 00 00"));
  bytes.replace(532 + 16, 4, Hex("C3 00 00 00"));
  WriteHostFile(data, bytes);

  HISTORY_EVENT read;
  reopened.GetEvent(2, read);
  EXPECT_EQ(Describe(read, '\n'), Describe(stored, '\n'));
  std::vector<int> ids;
  for (reopened.GetFirstEvent(read); read.Found == 1; reopened.GetNextEvent(read)) ids.push_back(read.RecordID);
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));
}

#define VELMORA_FIELD(f) &OPTIMIZATION_DATA::f,
BYTE OPTIMIZATION_DATA::* const kFlagFields[] = {VELMORA_FLAGS(VELMORA_FIELD)};
DWORD OPTIMIZATION_DATA::* const kNumberFields[] = {VELMORA_NUMBERS(VELMORA_FIELD)};
StringXP<char> OPTIMIZATION_DATA::* const kTextFields[] = {VELMORA_TEXTS(VELMORA_FIELD)};
#undef VELMORA_FIELD

// What a payload's bytes say, read field after field: Kind, the 24 flags,
// the 9 numbers, then each text as its count and its bytes, the text ending
// at its first zero byte. Nothing when the bytes end before the payload does.
std::optional<HISTORY_EVENT> PayloadByHand(const std::string& bytes) {
  size_t at = 0;
  // The next n bytes, or null when fewer are left.
  const auto take = [&](size_t n) -> const uint8_t* {
    if (bytes.size() - at < n) return nullptr;
    at += n;
    return reinterpret_cast<const uint8_t*>(bytes.data()) + at - n;
  };
  const auto word = [&]() -> std::optional<uint32_t> {
    const uint8_t* p = take(4);
    if (p == nullptr) return std::nullopt;
    return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
  };
  HISTORY_EVENT e;
  const uint8_t* kind = take(1);
  if (kind == nullptr) return std::nullopt;
  e.Kind = *kind;
  for (BYTE OPTIMIZATION_DATA::* flag : kFlagFields) {
    const uint8_t* p = take(1);
    if (p == nullptr) return std::nullopt;
    e.*flag = *p;
  }
  for (DWORD OPTIMIZATION_DATA::* number : kNumberFields) {
    const std::optional<uint32_t> value = word();
    if (!value) return std::nullopt;
    e.*number = *value;
  }
  for (StringXP<char> OPTIMIZATION_DATA::* text : kTextFields) {
    const std::optional<uint32_t> count = word();
    const uint8_t* p = count ? take(*count) : nullptr;
    if (p == nullptr) return std::nullopt;
    e.*text = std::string(reinterpret_cast<const char*>(p), *count).c_str();
  }
  return e;
}

// The part of DistinctEvent's payload before its texts.
const std::string kFixedPart = kDistinctPayload.substr(0, 61);

// The text after its count, little-endian.
std::string Counted(const std::string& text) {
  const auto n = static_cast<uint32_t>(text.size());
  const std::string count{static_cast<char>(n), static_cast<char>(n >> 8), static_cast<char>(n >> 16),
                          static_cast<char>(n >> 24)};
  return count + text;
}

// A text of n bytes that differ along it.
std::string Patterned(size_t n) {
  std::string text(n, ' ');
  for (size_t i = 0; i < n; ++i) text[i] = static_cast<char>('a' + i % 26);
  return text;
}

struct StoredPayload {
  const char* Name;
  std::string Bytes;  // the record after its deleted word and time
};

void PrintTo(const StoredPayload& payload, std::ostream* out) { *out << payload.Name; }

const StoredPayload kPayloads[] = {
    {"FourTexts", kDistinctPayload},
    // Read over DistinctEvent's texts, of the same lengths.
    {"OtherTextsOfTheSameLengths", kFixedPart + Counted("Abc") + Counted("Wxyz") + Counted("Q") + Counted("Rs")},
    {"EmptyTexts", kFixedPart + std::string(16, '\0')},
    // Payloads of 512 and 513 bytes, one long text each, the first or the last.
    {"LongFirstText", kFixedPart + Counted(Patterned(435)) + std::string(12, '\0')},
    {"LongLastText", kFixedPart + std::string(12, '\0') + Counted(Patterned(436))},
    {"TextOverManyClusters", kFixedPart + Counted("Own") + Counted(Patterned(5000)) + Counted("") + Counted("Te")},
    {"TextWithAZeroByte", kFixedPart + Counted(std::string("ab\0cd", 5)) + std::string(12, '\0')},
    {"BytesAfterTheLastText", kDistinctPayload + "more"},
    {"NoPayload", ""},
    {"EndsInTheFlags", kFixedPart.substr(0, 20)},
    {"EndsInTheNumbers", kFixedPart.substr(0, 59)},
    {"EndsInsideACount", kFixedPart + Counted("Own").substr(0, 2)},
    {"EndsInsideTheLastText", kDistinctPayload.substr(0, kDistinctPayload.size() - 1)},
    {"CountBeyondTheRecord", kFixedPart + "\xF0\xFF\xFF\x7F" + "Own"},
};

class StoredPayloadTest : public HistoryRecord, public ::testing::WithParamInterface<StoredPayload> {};

// The payload stored as record 2 between two whole events: fetched by its id
// and met in a listing, it reads as its bytes say, or not at all when they
// end early.
TEST_P(StoredPayloadTest, ReadsBackAsItsBytesSay) {
  HISTORY_EVENT whole = DistinctEvent();
  History.AddEvent(whole);
  {
    XFSWrapper& store = *History.Store;
    const XFSWrapper::ClosingScope closing(store);
    ASSERT_TRUE(store.CreateRecord(2, 0, true));
    const std::string record = std::string(8, '\0') + GetParam().Bytes;
    store.WriteRecord(record.data(), static_cast<int>(record.size()));
    store.CloseRecord();
  }
  History.AddEvent(whole);
  const std::optional<HISTORY_EVENT> expected = PayloadByHand(GetParam().Bytes);

  HISTORY_EVENT fetched;
  if (expected) {
    History.GetEvent(2, fetched);
    EXPECT_EQ(fetched.Kind, expected->Kind);
    EXPECT_EQ(Describe(fetched, '\n'), Describe(*expected, '\n'));
  } else {
    EXPECT_EQ(ThrownText([&] { History.GetEvent(2, fetched); }), "History event doesn't exist");
    EXPECT_EQ(fetched.Found, 0);
  }

  std::vector<int> ids;
  HISTORY_EVENT listed;
  for (History.GetFirstEvent(listed); listed.Found == 1; History.GetNextEvent(listed)) {
    ids.push_back(listed.RecordID);
    if (listed.RecordID == 2 && expected) {
      EXPECT_EQ(listed.Kind, expected->Kind);
      EXPECT_EQ(Describe(listed, '\n'), Describe(*expected, '\n'));
    } else {
      EXPECT_EQ(Describe(listed, '\n'), Describe(whole, '\n')) << "record " << listed.RecordID;
    }
  }
  EXPECT_EQ(ids, expected ? (std::vector<int>{1, 2, 3}) : (std::vector<int>{1, 3}));
}

INSTANTIATE_TEST_SUITE_P(Payloads, StoredPayloadTest, ::testing::ValuesIn(kPayloads),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
