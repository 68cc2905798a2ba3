/*
 * Tests the platform layer's mapping between Windows and host paths. HostPath resolves C: into the
 * machine's drive_c, Z: into the host root, and relative paths from the current folder, matching
 * existing names without regard to case. WindowsPath and WindowsName go the other way, and return
 * nullopt for any name with no faithful Windows form. Machine setup and machine.ini accounts are
 * checked through EnsureMachine and Facts. GetModuleFileNameA, WinFopen text and binary modes, and
 * MultiByteToWideChar/WideCharToMultiByte are held to Windows behaviour, with only the ANSI code
 * page 1251 converting.
 */
#include "support/TestMachine.h"

#include <platform/Machine.h>
#include <platform/Paths.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>

namespace fs = std::filesystem;

namespace {

using velmora::test::ReadHostFile;
using velmora::test::TestMachine;
using velmora::test::WriteHostFile;

TEST(Paths, DrivesMapToTheMachineAndTheHost) {
  TestMachine machine;
  // Neither the letter case of the drive nor the direction of the slashes matters.
  EXPECT_EQ(platform::HostPath("C:\\WINDOWS\\system32"), machine.Machine / "drive_c/WINDOWS/system32");
  EXPECT_EQ(platform::HostPath("c:/WINDOWS/inf"), machine.Machine / "drive_c/WINDOWS/inf");
  EXPECT_EQ(platform::HostPath("Z:\\usr\\bin"), fs::path("/usr/bin"));
  // Doubled separators, "." and a trailing separator all vanish from the result.
  EXPECT_EQ(platform::HostPath("Z:\\usr\\\\bin\\.\\"), fs::path("/usr/bin"));
  // Never above the root of a drive.
  EXPECT_EQ(platform::HostPath("C:\\..\\..\\registry.db"), machine.Machine / "drive_c/registry.db");
}

TEST(Paths, NamesAreFoundIgnoringCase) {
  TestMachine machine;
  WriteHostFile(machine.Program / "Velmora.ini", "x");
  WriteHostFile(machine.Program / "\xD0\x9F\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0/f", "y");  // "Папка" in UTF-8
  const std::string program = machine.ProgramWinPath();
  // An existing name is found whatever its case, and the result takes the host's own spelling.
  EXPECT_EQ(platform::HostPath(program + "VELMORA.INI"), machine.Program / "Velmora.ini");
  // Cyrillic letters of code page 1251 in the other case: "ПАПКА".
  EXPECT_EQ(platform::HostPath(program + "\xCF\xC0\xCF\xCA\xC0\\F"), machine.Program / "\xD0\x9F\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0/f");
  // A name that exists nowhere stays as given.
  EXPECT_EQ(platform::HostPath(program + "New.txt"), machine.Program / "New.txt");
}

TEST(Paths, FoldNameKnowsEveryLetterPairOf1251) {
  std::string small, capital;
  // ASCII capitals sit 0x20 below their small letters. So do 1251's 0xE0–0xFF small letters,
  // against capitals at 0xC0–0xDF. The other letter pairs of the code page follow as two aligned
  // strings.
  for (int b = 'a'; b <= 'z'; ++b) small += static_cast<char>(b), capital += static_cast<char>(b - 0x20);
  for (int b = 0xE0; b <= 0xFF; ++b) small += static_cast<char>(b), capital += static_cast<char>(b - 0x20);
  // ђѓљњќћџўјґёєїіѕ and their capitals.
  small += "\x90\x83\x9A\x9C\x9D\x9E\x9F\xA2\xBC\xB4\xB8\xBA\xBF\xB3\xBE";
  capital += "\x80\x81\x8A\x8C\x8D\x8E\x8F\xA1\xA3\xA5\xA8\xAA\xAF\xB2\xBD";
  EXPECT_EQ(platform::FoldName(small), capital);
  // Folding is idempotent: capitals map to themselves.
  EXPECT_EQ(platform::FoldName(capital), capital);
  // Digits, signs and the other bytes stay.
  EXPECT_EQ(platform::FoldName("0-9 \x96\xB9"), "0-9 \x96\xB9");
}

TEST(Paths, RelativePathsStartAtTheCurrentFolder) {
  TestMachine machine;
  const fs::path saved = fs::current_path();
  fs::current_path(machine.Program);
  EXPECT_EQ(platform::HostPath("sub\\file"), machine.Program / "sub/file");
  // ".." from the program folder, followed by its own name, leads back to the program folder.
  EXPECT_EQ(platform::HostPath("..\\program"), machine.Program);
  fs::current_path(saved);
}

TEST(Paths, WindowsPathOfHostPaths) {
  TestMachine machine;
  EXPECT_EQ(platform::WindowsPath(machine.Machine / "drive_c/WINDOWS"), "C:\\WINDOWS");
  // The drive root alone keeps its backslash, while deeper paths end without one. The host root
  // "/" likewise becomes "Z:\\".
  EXPECT_EQ(platform::WindowsPath(machine.Machine / "drive_c"), "C:\\");
  EXPECT_EQ(platform::WindowsPath("/usr/bin"), "Z:\\usr\\bin");
  EXPECT_EQ(platform::WindowsPath("/"), "Z:\\");
}

// Each character that Windows forbids in names, in a host name: the name,
// and any path through it, has no Windows counterpart, on either drive and
// from the current folder.
TEST(Paths, HostNamesWithACharacterWindowsForbidsHaveNoWindowsPath) {
  TestMachine machine;
  const fs::path driveC = machine.Machine / "drive_c";
  // Each forbidden character is tried alone and inside a name. Paths below such a name fail as
  // well, whether under the program folder or under drive_c.
  for (const std::string name : {"a\\b", "a:b", "a*b", "a?b", "a\"b", "a<b", "a>b", "a|b", "|", "\\"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(platform::WindowsName(name), std::nullopt);
    for (const fs::path& path : {machine.Program / name, machine.Program / name / "Velmora", driveC / name / "x"})
      EXPECT_EQ(platform::WindowsPath(path), std::nullopt) << path;
    fs::create_directories(machine.Program / name);
    const fs::path saved = fs::current_path();
    // With the current folder inside such a name, relative paths fail too. So does "\\tmp", which
    // needs only the current drive.
    fs::current_path(machine.Program / name);
    EXPECT_EQ(platform::HostPath("Velmora.ini"), std::nullopt);
    EXPECT_EQ(platform::HostPath("..\\Velmora.ini"), std::nullopt);
    EXPECT_EQ(platform::HostPath("\\tmp"), std::nullopt);
    fs::current_path(saved);
  }
  // Every other character is a name's own; one the code page lacks is "?".
  EXPECT_EQ(platform::WindowsName("a b;c'd,e=f[g]h+i%j#k&l{m}n!o~p^q@r$s`t"), "a b;c'd,e=f[g]h+i%j#k&l{m}n!o~p^q@r$s`t");
  // Per the comment, a character missing from the code page becomes one "?", not one per UTF-8
  // byte. The Cyrillic letter is converted to its 1251 byte.
  EXPECT_EQ(platform::WindowsName("\xD0\x9F\xE4\xB8\xAD.txt"), "\xCF?.txt");  // "П中.txt" in UTF-8
  EXPECT_EQ(platform::WindowsPath(machine.Program / "a b" / "c;d"), machine.ProgramWinPath() + "a b\\c;d");
  // A trailing empty component is ignored, so the path ends without a backslash.
  EXPECT_EQ(platform::WindowsPath(driveC / "x" / ""), "C:\\x");
}

// A host name with a character that code page 1251 lacks, or with bytes that
// are no UTF-8, would reach a program with "?" in it: the path through it has
// no Windows counterpart, on either drive, while one of the code page's own
// letters is kept.
TEST(Paths, HostNamesOutsideTheCodePageHaveNoWindowsPath) {
  TestMachine machine;
  const fs::path driveC = machine.Machine / "drive_c";
  // "程序", "П中", an emoji, and a lone byte above 0x7F.
  for (const std::string name : {"\xE7\xA8\x8B\xE5\xBA\x8F", "\xD0\x9F\xE4\xB8\xAD", "a\xF0\x9F\x98\x80",
                                 "a\xFF" "b"}) {
    SCOPED_TRACE(name);
    for (const fs::path& path : {machine.Program / name, machine.Program / name / "Velmora", driveC / name / "x"})
      EXPECT_EQ(platform::WindowsPath(path), std::nullopt) << path;
  }
  // "Программа" in UTF-8, and in code page 1251.
  const std::string utf8 = "\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB3\xD1\x80\xD0\xB0\xD0\xBC\xD0\xBC\xD0\xB0";
  // A name made only of the code page's own letters is converted from UTF-8 to 1251 bytes, rather
  // than refused.
  EXPECT_EQ(platform::WindowsPath(machine.Program / utf8), machine.ProgramWinPath() + "\xCF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xE0");
}

TEST(Machine, IsCreatedWithItsDefaults) {
  TestMachine machine;
  // The first EnsureMachine creates system32 and writes a machine.ini. An unset PhysicalMemory
  // means the host's memory is used.
  ASSERT_TRUE(platform::EnsureMachine());
  EXPECT_TRUE(fs::is_directory(machine.Machine / "drive_c/WINDOWS/system32"));
  EXPECT_TRUE(fs::exists(machine.Machine / "machine.ini"));
  const platform::MachineFacts& facts = platform::Facts();
  EXPECT_EQ(facts.Platform, "NT");
  EXPECT_EQ(facts.MajorVersion, 5u);
  EXPECT_EQ(facts.MinorVersion, 1u);
  EXPECT_EQ(facts.Build, 2600u);
  EXPECT_TRUE(facts.Administrator);
  EXPECT_FALSE(facts.PhysicalMemory.has_value());

  // SetAccount and SetMemory change Facts at once, with no SelectMachine in between.
  machine.SetAccount("user");
  machine.SetMemory(uint64_t{8} << 30);
  EXPECT_FALSE(platform::Facts().Administrator);
  EXPECT_EQ(platform::Facts().PhysicalMemory, uint64_t{8} << 30);
}

struct AccountCase {
  const char* Value;
  bool Usable;
  bool Administrator;
};

// The value is quoted so that the empty account shows as "" in test names and failures.
void PrintTo(const AccountCase& c, std::ostream* out) { *out << '"' << c.Value << '"'; }

class MachineAccount : public ::testing::TestWithParam<AccountCase> {};

TEST_P(MachineAccount, IsReadIgnoringCaseAndAnyOtherValueFailsTheMachine) {
  const AccountCase& c = GetParam();
  TestMachine machine;
  ASSERT_TRUE(platform::EnsureMachine());
  WriteHostFile(machine.Machine / "machine.ini", std::string("platform=NT\naccount=") + c.Value + "\n");
  // Capture starts only after SelectMachine, yet the fault still appears in said, so the message
  // comes from EnsureMachine.
  platform::SelectMachine(machine.Machine);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(platform::EnsureMachine(), c.Usable);
  EXPECT_EQ(platform::EnsureMachine(), c.Usable);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(platform::Facts().Administrator, c.Administrator);

  HKEY key = nullptr;
  const LONG created = RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Probe", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                       &key, nullptr);
  if (created == ERROR_SUCCESS) RegCloseKey(key);
  if (c.Usable) {
    EXPECT_TRUE(platform::Facts().Fault.empty());
    EXPECT_EQ(said, "");
    EXPECT_EQ(created, c.Administrator ? ERROR_SUCCESS : ERROR_ACCESS_DENIED);
  } else {
    // Fault holds the message without its newline; stderr gets it with one.
    const std::string fault =
        "machine.ini: account must be administrator or user, not \"" + std::string(c.Value) + "\"";
    EXPECT_EQ(platform::Facts().Fault, fault);
    // Once, however often the machine is asked for.
    EXPECT_EQ(said, fault + "\n");
    EXPECT_NE(created, ERROR_SUCCESS);
  }
}

// Accepted values ignore case. An empty value, or any near miss such as "admin" or "users", fails
// the machine. Text from ";" onward is dropped and blanks are trimmed, so "User;administrator"
// reads as user.
INSTANTIATE_TEST_SUITE_P(Values, MachineAccount,
                         ::testing::Values(AccountCase{"administrator", true, true},
                                           AccountCase{"Administrator", true, true},
                                           AccountCase{"ADMINISTRATOR", true, true}, AccountCase{"user", true, false},
                                           AccountCase{"User", true, false}, AccountCase{"USER", true, false},
                                           AccountCase{"", false, false}, AccountCase{"admin", false, false},
                                           AccountCase{"users", false, false}, AccountCase{"guest", false, false},
                                           // A ";" starts a comment wherever it stands.
                                           AccountCase{"user;", true, false},
                                           AccountCase{"administrator ; the default", true, true},
                                           AccountCase{"User;administrator", true, false}));

TEST(Machine, FolderThatCannotBeCreatedIsReported) {
  TestMachine machine;
  WriteHostFile(machine.Root / "plain-file", "x");
  // A folder below a plain file cannot be created, so EnsureMachine reports false. Selecting the
  // test's own machine folder again afterwards leaves no bad selection behind.
  platform::SelectMachine(machine.Root / "plain-file" / "machine");
  EXPECT_FALSE(platform::EnsureMachine());
  platform::SelectMachine(machine.Machine);
}

TEST(ModuleFileName, IsTheRunningProgramAsAZPath) {
  char buffer[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
  ASSERT_GT(length, 3u);
  EXPECT_EQ(std::strlen(buffer), length);
  EXPECT_EQ(std::string(buffer, 3), "Z:\\");
  // The program is reported as a Z: path that maps back to the real executable.
  EXPECT_EQ(platform::HostPath(buffer), fs::canonical("/proc/self/exe"));

  char small[4];
  // With four bytes, the name is cut to three characters plus a terminator. The call returns the
  // buffer size and sets ERROR_INSUFFICIENT_BUFFER.
  EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), sizeof small);
  EXPECT_EQ(std::string(small), "Z:\\");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

struct ModeCase {
  const char* Mode;
  const char* Write;
  const char* OnDisk;
};

TEST(WinFopen, TextModeWritesCrLfAndBinaryLeavesBytesAlone) {
  TestMachine machine;
  // Without "b", each "\n" written becomes "\r\n" on disk. With "b", the bytes are kept as
  // written. "w" truncates, so each case starts from an empty file.
  const ModeCase cases[] = {{"w", "a\nb\n", "a\r\nb\r\n"},
                            {"wt", "a\n", "a\r\n"},
                            {"w+t", "\n\n", "\r\n\r\n"},
                            {"wb", "a\nb\n", "a\nb\n"},
                            {"w+b", "a\r\n", "a\r\n"}};
  for (const ModeCase& c : cases) {
    const std::string path = machine.ProgramWinPath() + "file.txt";
    FILE* file = WinFopen(path.c_str(), c.Mode);
    ASSERT_NE(file, nullptr) << c.Mode;
    std::fputs(c.Write, file);
    std::fclose(file);
    EXPECT_EQ(ReadHostFile(machine.Program / "file.txt"), c.OnDisk) << c.Mode;
  }
}

TEST(WinFopen, TextModeReadsCrLfAsLf) {
  TestMachine machine;
  // Long enough that a CR LF pair falls across the stream's buffer boundary.
  std::string onDisk, expected;
  // 3000 six-byte lines make 18000 bytes on disk. A CR not followed by LF is kept, including one
  // at the very end of the file.
  for (int i = 0; i < 3000; ++i) {
    onDisk += "line\r\n";
    expected += "line\n";
  }
  onDisk += "lone\rcr\r";
  expected += "lone\rcr\r";
  WriteHostFile(machine.Program / "in.txt", onDisk);
  FILE* file = WinFopen((machine.ProgramWinPath() + "in.txt").c_str(), "r");
  ASSERT_NE(file, nullptr);
  std::string read;
  for (int c; (c = std::fgetc(file)) != EOF;) read += static_cast<char>(c);
  std::fclose(file);
  EXPECT_EQ(read, expected);
}

TEST(WinFopen, AppendAddsAndMissingFileFails) {
  TestMachine machine;
  const std::string path = machine.ProgramWinPath() + "log.txt";
  for (const char* text : {"one\n", "two\n"}) {
    FILE* file = WinFopen(path.c_str(), "a");
    ASSERT_NE(file, nullptr);
    std::fputs(text, file);
    std::fclose(file);
  }
  // Append mode is text mode as well, so both writes gain a CR.
  EXPECT_EQ(ReadHostFile(machine.Program / "log.txt"), "one\r\ntwo\r\n");
  EXPECT_EQ(WinFopen((machine.ProgramWinPath() + "none.txt").c_str(), "r"), nullptr);
  EXPECT_EQ(WinFopen((machine.ProgramWinPath() + "none.txt").c_str(), "rb"), nullptr);
  // An unknown mode and an empty path both give nullptr, as does a folder.
  EXPECT_EQ(WinFopen(path.c_str(), "x"), nullptr);
  EXPECT_EQ(WinFopen("", "r"), nullptr);
  // A folder is no file.
  EXPECT_EQ(WinFopen(machine.ProgramWinPath().c_str(), "rb"), nullptr);
}

TEST(WinFopen, ReadOnlyFilesAndFoldersRefuseWriting) {
  TestMachine machine;
  WriteHostFile(machine.Program / "locked/file.txt", "old");
  // With the file's write bit removed, every writing or updating mode fails, reading still works,
  // and the contents stay "old".
  fs::permissions(machine.Program / "locked/file.txt", fs::perms::owner_write, fs::perm_options::remove);
  const std::string file = machine.ProgramWinPath() + "locked\\file.txt";
  for (const char* mode : {"w", "a", "r+", "wb", "a+b"}) EXPECT_EQ(WinFopen(file.c_str(), mode), nullptr) << mode;
  FILE* reading = WinFopen(file.c_str(), "rb");
  ASSERT_NE(reading, nullptr);
  std::fclose(reading);
  EXPECT_EQ(ReadHostFile(machine.Program / "locked/file.txt"), "old");

  // A folder without write permission refuses a new file, and no empty file is left behind.
  fs::permissions(machine.Program / "locked", fs::perms::owner_write, fs::perm_options::remove);
  EXPECT_EQ(WinFopen((machine.ProgramWinPath() + "locked\\new.txt").c_str(), "w"), nullptr);
  EXPECT_FALSE(fs::exists(machine.Program / "locked/new.txt"));
}

TEST(CodePage, RoundTripsEveryByteOf1251) {
  char all[256];
  for (int b = 0; b < 256; ++b) all[b] = static_cast<char>(b);
  WCHAR wide[256];
  // All 256 bytes, byte 0 included since the count is explicit, convert with none failing.
  ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, all, 256, wide, 256), 256);
  EXPECT_EQ(wide[0xC0], u'\u0410');  // А
  EXPECT_EQ(wide[0xFF], u'\u044F');  // я
  EXPECT_EQ(wide[0xB8], u'\u0451');  // ё
  char back[256];
  BOOL usedDefault = TRUE;
  // Converting back gives the same bytes, and the default character is never needed.
  ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, wide, 256, back, 256, nullptr, &usedDefault), 256);
  EXPECT_EQ(std::memcmp(all, back, 256), 0);
  EXPECT_FALSE(usedDefault);
}

TEST(CodePage, WideCharToMultiByteFollowsWindowsRules) {
  const WCHAR text[] = u"A\u4e2d\U0001F600";
  char out[8] = {};
  BOOL usedDefault = FALSE;
  // The size query counts the terminator with a count of -1.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr), 4);
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, text, -1, out, sizeof out, nullptr, &usedDefault), 4);
  EXPECT_STREQ(out, "A??");
  EXPECT_TRUE(usedDefault);
  // A two-byte buffer cannot hold the four bytes, so the call returns 0.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, text, -1, out, 2, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // A given default character replaces "?".
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, text, -1, out, sizeof out, "*", nullptr), 4);
  EXPECT_STREQ(out, "A**");
}

TEST(CodePage, MultiByteToWideCharFollowsWindowsRules) {
  WCHAR wide[4] = {};
  // Two bytes plus the terminator counted by -1 make 3 wide units.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\xC0z", -1, nullptr, 0), 3);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\xC0z", -1, wide, 4), 3);
  EXPECT_EQ(std::u16string(wide), u"\u0410z");
  // A buffer of two units is one short, so the call returns 0.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\xC0z", -1, wide, 2), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // The one byte 1251 leaves undefined keeps its value as a code point.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\x98", 1, wide, 4), 1);
  EXPECT_EQ(wide[0], u'\u0098');
}

TEST(CodePage, OnlyTheAnsiCodePageConverts) {
  WCHAR wide[4] = {};
  char multi[4] = {};
  // Other code page numbers, 1252 and 65001 among them, fail in both directions with
  // ERROR_INVALID_PARAMETER, while CP_THREAD_ACP converts as 1251 does.
  for (UINT codePage : {1u, 1252u, 65001u}) {
    EXPECT_EQ(MultiByteToWideChar(codePage, 0, "a", -1, wide, 4), 0) << codePage;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << codePage;
    EXPECT_EQ(WideCharToMultiByte(codePage, 0, u"a", -1, multi, 4, nullptr, nullptr), 0) << codePage;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << codePage;
  }
  EXPECT_EQ(WideCharToMultiByte(CP_THREAD_ACP, 0, u"\u0410", -1, multi, 4, nullptr, nullptr), 2);
  EXPECT_STREQ(multi, "\xC0");
}

}  // namespace
