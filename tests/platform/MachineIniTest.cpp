// machine.ini in the forms people write it: what the machine makes of each,
// what it says about it, and whether HKEY_LOCAL_MACHINE may then be written.
#include "support/TestMachine.h"

#include <platform/Machine.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using velmora::test::TestMachine;
using velmora::test::WriteHostFile;

// UTF-16 with its byte-order mark, as Notepad saves it.
std::string Utf16(const std::u16string& text, bool bigEndian = false, bool mark = true) {
  // The mark comes first: FE FF for big-endian, FF FE for little-endian. Each unit then follows as
  // two bytes in that same order; u'A' (0x0041) in little-endian gives 0x41 and then 0x00. Passing
  // mark false drops only the mark, which is how the cases without a mark are built.
  std::string bytes = mark ? (bigEndian ? "\xFE\xFF" : "\xFF\xFE") : "";
  for (const char16_t unit : text) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  }
  return bytes;
}

const std::string kUtf8Mark = "\xEF\xBB\xBF";

// The defaults describe a usable machine that prints nothing: NT 5.1 build 2600, an administrator
// account, and memory unset so the host's is used. Each case overrides only what its bytes change.
struct IniCase {
  const char* Name;
  std::string Bytes = "";
  std::string Said = "";  // the standard error, whole
  bool Usable = true;
  bool Administrator = true;
  const char* Platform = "NT";
  uint32_t Major = 5;
  uint32_t Minor = 1;
  uint32_t Build = 2600;
  std::optional<uint64_t> Memory = std::nullopt;
};

// gtest uses this overload to show a failing case by its Name rather than as raw bytes.
void PrintTo(const IniCase& c, std::ostream* out) { *out << c.Name; }

class MachineIni : public testing::TestWithParam<IniCase> {};

TEST_P(MachineIni, GivesTheFactsItSaysAndNamesWhatItCannotUse) {
  const IniCase& c = GetParam();
  TestMachine machine;
  // The first call creates the machine with its default machine.ini. The file is then overwritten,
  // and SelectMachine makes the machine read the new bytes.
  ASSERT_TRUE(platform::EnsureMachine());
  WriteHostFile(machine.Machine / "machine.ini", c.Bytes);
  testing::internal::CaptureStderr();
  platform::SelectMachine(machine.Machine);
  // Asked twice: the answer must not change. Comparing the captured stderr whole shows each
  // message is printed only once.
  EXPECT_EQ(platform::EnsureMachine(), c.Usable);
  EXPECT_EQ(platform::EnsureMachine(), c.Usable);
  const platform::MachineFacts facts = platform::Facts();
  HKEY key = nullptr;
  // This probe write to HKEY_LOCAL_MACHINE is the outward effect of the account. It succeeds for
  // an administrator, gives ERROR_ACCESS_DENIED for a user, and fails in some way when the machine
  // is unusable.
  const LONG created = RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Probe", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                       &key, nullptr);
  if (created == ERROR_SUCCESS) RegCloseKey(key);
  // Capture spans SelectMachine, both EnsureMachine calls, Facts and the registry write, so a
  // message from any of them must appear in Said.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), c.Said);

  EXPECT_EQ(facts.Administrator, c.Administrator);
  // Fault is empty exactly when the machine is usable.
  EXPECT_EQ(facts.Fault.empty(), c.Usable);
  EXPECT_EQ(facts.Platform, c.Platform);
  EXPECT_EQ(facts.MajorVersion, c.Major);
  EXPECT_EQ(facts.MinorVersion, c.Minor);
  EXPECT_EQ(facts.Build, c.Build);
  EXPECT_EQ(facts.PhysicalMemory, c.Memory);
  if (!c.Usable)
    EXPECT_NE(created, ERROR_SUCCESS);
  else
    EXPECT_EQ(created, c.Administrator ? ERROR_SUCCESS : ERROR_ACCESS_DENIED);
}

const std::string kNotText =
    "machine.ini: cannot be read as text; save it as UTF-8, or as UTF-16 with a byte-order mark\n";

// Keys and values ignore case, and blanks and CR are trimmed. A bad platform, version, build or
// memory value falls back to its default with a message, and the machine stays usable. Only a bad
// account, or bytes that are not text, make it unusable. UINT64_MAX is accepted as memory, while
// one more is rejected.
const IniCase kIniCases[] = {
    {.Name = "KeyCapitalised", .Bytes = "Account=user\n", .Administrator = false},
    {.Name = "KeyAndValueInCapitals", .Bytes = "ACCOUNT=USER\n", .Administrator = false},
    {.Name = "KeyInMixedCaseWithBlanks", .Bytes = "  aCcOuNt =\tUser \r\n", .Administrator = false},
    {.Name = "Utf8Mark", .Bytes = kUtf8Mark + "account=user\n", .Administrator = false},
    {.Name = "Utf8MarkAndCrLf",
     .Bytes = kUtf8Mark + "platform=9x\r\naccount=user\r\n",
     .Administrator = false,
     .Platform = "9x"},
    {.Name = "Utf16", .Bytes = Utf16(u"platform=NT\r\naccount=user\r\n"), .Administrator = false},
    {.Name = "Utf16BigEndian", .Bytes = Utf16(u"account=user\r\n", true), .Administrator = false},
    {.Name = "Utf16EveryFact",
     .Bytes = Utf16(u"; \u0443\u0447\u0451\u0442\r\nPlatform=9x\r\nVersion=4.10\r\nBuild=2222\r\n"
                    u"Account=Administrator\r\nMemory=18446744073709551615\r\n"),
     .Platform = "9x",
     .Major = 4,
     .Minor = 10,
     .Build = 2222,
     .Memory = UINT64_MAX},
    // The value is named as written, in UTF-8: "гость".
    {.Name = "Utf16AccountOfNoAccount",
     .Bytes = Utf16(u"account=\u0433\u043E\u0441\u0442\u044C\r\n"),
     .Said = "machine.ini: account must be administrator or user, not \"\xD0\xB3\xD0\xBE\xD1\x81\xD1\x82\xD1\x8C\"\n",
     .Usable = false,
     .Administrator = false},
    {.Name = "Utf16WithoutMark",
     .Bytes = Utf16(u"account=user\r\n", false, false),
     .Said = kNotText,
     .Usable = false,
     .Administrator = false},
    {.Name = "Utf16BigEndianWithoutMark",
     .Bytes = Utf16(u"account=user\r\n", true, false),
     .Said = kNotText,
     .Usable = false,
     .Administrator = false},
    {.Name = "PlatformInCapitals", .Bytes = "platform=9X\n", .Platform = "9x"},
    {.Name = "PlatformOfNoWindows",
     .Bytes = "platform=95\naccount=user\n",
     .Said = "machine.ini: platform must be NT or 9x, not \"95\"; NT is used\n",
     .Administrator = false},
    {.Name = "VersionOfNoNumbers",
     .Bytes = "version=XP\n",
     .Said = "machine.ini: version must be two numbers such as 5.1, not \"XP\"; 5.1 is used\n"},
    {.Name = "VersionWithItsBuild",
     .Bytes = "version=6.1.7601\nbuild=7601\n",
     .Said = "machine.ini: version must be two numbers such as 5.1, not \"6.1.7601\"; 5.1 is used\n",
     .Build = 7601},
    {.Name = "BuildWithALetter",
     .Bytes = "build=2600a\n",
     .Said = "machine.ini: build must be a number, not \"2600a\"; 2600 is used\n"},
    {.Name = "BuildBelowZero",
     .Bytes = "build=-1\n",
     .Said = "machine.ini: build must be a number, not \"-1\"; 2600 is used\n"},
    {.Name = "MemoryBelowZero",
     .Bytes = "memory=-1\n",
     .Said = "machine.ini: memory must be a number of bytes, not \"-1\"; the host's is used\n"},
    {.Name = "MemoryWithAUnit",
     .Bytes = "memory=512MB\n",
     .Said = "machine.ini: memory must be a number of bytes, not \"512MB\"; the host's is used\n"},
    {.Name = "MemoryPast64Bits",
     .Bytes = "memory=18446744073709551616\n",
     .Said = "machine.ini: memory must be a number of bytes, not \"18446744073709551616\"; the host's is used\n"},
    {.Name = "MemoryWithASign",
     .Bytes = "memory=+512\n",
     .Said = "machine.ini: memory must be a number of bytes, not \"+512\"; the host's is used\n"},
    {.Name = "UnknownKey",
     .Bytes = "acount=user\n",
     .Said = "machine.ini: unknown key \"acount\" is ignored\n"},
    {.Name = "LineWithoutEquals",
     .Bytes = "platform=NT\naccount user\n",
     .Said = "machine.ini: line 2 is not key=value and is ignored: \"account user\"\n"},
    {.Name = "Section",
     .Bytes = "[Machine]\nAccount=user\n",
     .Said = "machine.ini: line 1 is not key=value and is ignored: \"[Machine]\"\n",
     .Administrator = false},
    // As Windows reads an INI file, the first of a key holds.
    {.Name = "AccountGivenTwice",
     .Bytes = "account=user\nACCOUNT=administrator\n",
     .Said = "machine.ini: account is given again on line 2; the first one holds\n",
     .Administrator = false},
    {.Name = "AccountOfNoAccount",
     .Bytes = "Account=guest\nmemory=1x\n",
     .Said = "machine.ini: account must be administrator or user, not \"guest\"\n"
             "machine.ini: memory must be a number of bytes, not \"1x\"; the host's is used\n",
     .Usable = false,
     .Administrator = false},
};

// The generator names each instance after its case, as Forms/MachineIni.<Name>.
INSTANTIATE_TEST_SUITE_P(Forms, MachineIni, testing::ValuesIn(kIniCases),
                         [](const testing::TestParamInfo<IniCase>& info) { return std::string(info.param.Name); });

// A machine.ini that is there but cannot be read gives no rights.
TEST(MachineIniFile, ThatCannotBeReadMakesTheMachineUnusable) {
  TestMachine machine;
  ASSERT_TRUE(platform::EnsureMachine());
  std::filesystem::remove(machine.Machine / "machine.ini");
  // A folder of the same name makes machine.ini present but unreadable.
  std::filesystem::create_directory(machine.Machine / "machine.ini");
  testing::internal::CaptureStderr();
  platform::SelectMachine(machine.Machine);
  // Unlike bad contents, an unreadable file prints "cannot be read" and still leaves the account
  // without administrator rights.
  EXPECT_FALSE(platform::EnsureMachine());
  EXPECT_FALSE(platform::EnsureMachine());
  HKEY key = nullptr;
  EXPECT_NE(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Probe", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "machine.ini: cannot be read\n");
  EXPECT_FALSE(platform::Facts().Administrator);
}

}  // namespace
