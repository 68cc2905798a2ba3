#include "support/TestMachine.h"

#include <platform/Paths.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using velmora::test::FolderContent;
using velmora::test::ReadHostFile;
using velmora::test::TestMachine;
using velmora::test::WriteHostFile;

// Reinterprets the UTF-8 bytes of a char8_t literal as a plain std::string, because host paths and
// expected names here are char strings.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// Names that code page 1251 lacks: each reaches the program as "??".
const std::string kChinese = Utf8(u8"中文");
const std::string kJapanese = Utf8(u8"日本");

// The program folder holds two files and two folders whose names the code
// page lacks, and a plain file.
class RefusedNames : public ::testing::Test {
 protected:
  RefusedNames() {
    WriteHostFile(Machine.Program / (kChinese + ".loc"), "chinese");
    WriteHostFile(Machine.Program / (kJapanese + ".loc"), "japanese");
    WriteHostFile(Machine.Program / kChinese / "inside.txt", "inside");
    fs::create_directories(Machine.Program / kJapanese);
    WriteHostFile(Machine.Program / "plain.txt", "plain");
    Folder = Machine.ProgramWinPath();
  }
  TestMachine Machine;
  std::string Folder;
};

TEST_F(RefusedNames, ListingShowsTheMarksThatOpeningRefuses) {
  WIN32_FIND_DATAA data;
  const HANDLE search = FindFirstFileA((Folder + "*.loc").c_str(), &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  std::vector<std::string> names{data.cFileName};
  while (FindNextFileA(search, &data)) names.emplace_back(data.cFileName);
  FindClose(search);
  // Both entries are identical, so their listing order does not matter.
  EXPECT_EQ(names, (std::vector<std::string>{"??.loc", "??.loc"}));

  // Neither file is opened in place of the other.
  for (const char* mode : {"rb", "r", "r+b", "a"}) {
    // Reset before each call so a leftover EINVAL cannot satisfy the check.
    errno = 0;
    EXPECT_EQ(WinFopen((Folder + "??.loc").c_str(), mode), nullptr) << mode;
    EXPECT_EQ(errno, EINVAL) << mode;
  }
  errno = 0;
  // A wildcard in a name to create is refused too, so no host file literally called new*.txt may
  // appear.
  EXPECT_EQ(WinFopen((Folder + "new*.txt").c_str(), "w"), nullptr);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(ReadHostFile(Machine.Program / (kChinese + ".loc")), "chinese");
  EXPECT_FALSE(fs::exists(Machine.Program / "new*.txt"));
}

// An entry point called with a path that holds "?" or "*"; true when it gave
// its failure value.
struct RefusedCall {
  const char* Name;
  std::function<bool(const std::string& folder)> Fails;
};

// Lets gtest print a parameter by its entry-point name in failure messages instead of as raw
// bytes.
void PrintTo(const RefusedCall& call, std::ostream* out) { *out << call.Name; }

// Deriving from RefusedNames gives every parameter a fresh program folder with the same entries.
class RefusedCalls : public RefusedNames, public ::testing::WithParamInterface<RefusedCall> {};

TEST_P(RefusedCalls, FailWithInvalidNameAndChangeNothing) {
  // Snapshot of the whole folder, so any file the call created, moved, emptied or removed shows as
  // a difference.
  const auto before = FolderContent(Machine.Program);
  // Cleared first so the ERROR_INVALID_NAME checked below can only come from the call under test.
  SetLastError(ERROR_SUCCESS);
  EXPECT_TRUE(GetParam().Fails(Folder));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
  EXPECT_EQ(FolderContent(Machine.Program), before);
}

HANDLE Open(const std::string& path, DWORD disposition) {
  return CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                     nullptr);
}

// These helpers answer true when the call gave its failure value, as RefusedCall::Fails expects.
bool NoAttributes(const std::string& path) { return GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES; }
bool NoHandle(const std::string& path, DWORD disposition) { return Open(path, disposition) == INVALID_HANDLE_VALUE; }
bool NotMoved(const std::string& from, const std::string& to, DWORD flags) {
  return !MoveFileExA(from.c_str(), to.c_str(), flags);
}

const RefusedCall kRefusedCalls[] = {
    {"GetFileAttributes", [](const std::string& f) { return NoAttributes(f + "??.loc"); }},
    {"GetFileAttributesOfAFolder", [](const std::string& f) { return NoAttributes(f + "??"); }},
    {"CreateFileOpening", [](const std::string& f) { return NoHandle(f + "??.loc", OPEN_EXISTING); }},
    {"CreateFileTruncating", [](const std::string& f) { return NoHandle(f + "??.loc", CREATE_ALWAYS); }},
    {"CreateFileCreating", [](const std::string& f) { return NoHandle(f + "new*.txt", CREATE_NEW); }},
    {"CreateFileInAFolder", [](const std::string& f) { return NoHandle(f + "??\\inside.txt", OPEN_EXISTING); }},
    {"DeleteFile", [](const std::string& f) { return !DeleteFileA((f + "??.loc").c_str()); }},
    {"MoveFileFrom", [](const std::string& f) { return NotMoved(f + "??.loc", f + "moved.loc", 0); }},
    {"MoveFileOnto",
     [](const std::string& f) { return NotMoved(f + "plain.txt", f + "??.loc", MOVEFILE_REPLACE_EXISTING); }},
    {"CreateDirectory", [](const std::string& f) { return !CreateDirectoryA((f + "new?").c_str(), nullptr); }},
    {"CreateDirectoryInAFolder",
     [](const std::string& f) { return !CreateDirectoryA((f + "??\\sub").c_str(), nullptr); }},
    {"RemoveDirectory", [](const std::string& f) { return !RemoveDirectoryA((f + "??").c_str()); }},
    {"FindFirstFileInAFolder",
     [](const std::string& f) {
       WIN32_FIND_DATAA data;
       return FindFirstFileA((f + "??\\*").c_str(), &data) == INVALID_HANDLE_VALUE;
     }},
};

// Each instance is named after its Name field; gtest accepts these because every name is letters
// only.
INSTANTIATE_TEST_SUITE_P(EntryPoints, RefusedCalls, ::testing::ValuesIn(kRefusedCalls),
                         [](const ::testing::TestParamInfo<RefusedCall>& info) { return std::string(info.param.Name); });

// Both folders have two-character names, so through the marks either could be the program folder;
// neither may be reached.
TEST(RefusedProgramFolder, NothingOfItIsReachedThroughASibling) {
  TestMachine machine;
  const fs::path program = machine.Root / Utf8(u8"程序");
  const fs::path sibling = machine.Root / Utf8(u8"文档");
  fs::create_directories(program);
  fs::create_directories(sibling);
  WriteHostFile(program / "Velmora.ini", "program");
  WriteHostFile(sibling / "Velmora.ini", "sibling");
  // The folder has no Windows path; with each character that the code page
  // lacks as "?", as a listing shows it, it would be this one.
  const std::string folder = platform::WindowsPath(machine.Root).value() + "\\??\\";

  // If the marks were resolved, history would appear in one of the two folders and one Velmora.ini
  // would open.
  EXPECT_FALSE(CreateDirectoryA((folder + "history").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
  EXPECT_EQ(WinFopen((folder + "Velmora.ini").c_str(), "rb"), nullptr);
  EXPECT_FALSE(fs::exists(program / "history"));
  EXPECT_FALSE(fs::exists(sibling / "history"));
}

// A "?" or "*" anywhere, in a drive path, a relative name or alone, yields no host path.
TEST(RefusedHostPath, IsNothingForACharacterWindowsForbidsAnywhere) {
  TestMachine machine;
  for (const std::string path : {"C:\\WINDOWS\\?", "C:\\WIN*\\inf", "a?b", "*", "Z:\\tmp\\x?\\y"})
    EXPECT_EQ(platform::HostPath(path), std::nullopt) << path;
  // Each of the seven forbidden characters goes into six shapes: inside a name, as a folder name,
  // after a forward-slash path, after a rooted path, at a name's end, and alone. The colon of "C:"
  // is the drive letter, so only the added colon counts.
  for (const char forbidden : std::string(":*?\"<>|")) {
    const std::string c(1, forbidden);
    for (const std::string& path : {"C:\\WINDOWS\\a" + c + "b", "Z:\\tmp\\" + c + "\\y", "z:/tmp/x/http" + c + "//m",
                                   "\\tmp\\a" + c, "ab" + c, c})
      EXPECT_EQ(platform::HostPath(path), std::nullopt) << path;
  }
  EXPECT_EQ(platform::HostPath("C:\\WINDOWS\\inf"), machine.Machine / "drive_c/WINDOWS/inf");
  // A drive-relative path with a lower-case letter and no backslash still maps to the root of
  // drive_c.
  EXPECT_EQ(platform::HostPath("c:WINDOWS"), machine.Machine / "drive_c/WINDOWS");
}

// A name that Windows forbids is no entry of a Windows folder; a name that
// the code page lacks shows with its marks, as above.
TEST(RefusedHostNames, AreNotListed) {
  TestMachine machine;
  // Each name holds one character Windows forbids; on the host a backslash is an ordinary byte, so
  // "a\\b.loc" is one file.
  for (const std::string name : {"a\\b.loc", "a:b.loc", "a*b.loc", "a?b.loc", "a\"b.loc", "a<b.loc", "a>b.loc", "a|b.loc"})
    WriteHostFile(machine.Program / name, "forbidden");
  fs::create_directories(machine.Program / "a\"b");
  WriteHostFile(machine.Program / (kChinese + ".loc"), "chinese");
  WriteHostFile(machine.Program / "plain.loc", "plain");
  // "*" and "*.loc" must list only the two listable files, while "a?b.loc" and "a*" match nothing
  // but forbidden names and must list nothing.
  for (const char* pattern : {"*", "*.loc", "a?b.loc", "a*"}) {
    WIN32_FIND_DATAA data;
    const HANDLE search = FindFirstFileA((machine.ProgramWinPath() + pattern).c_str(), &data);
    std::vector<std::string> names;
    if (search != INVALID_HANDLE_VALUE) {
      names.emplace_back(data.cFileName);
      while (FindNextFileA(search, &data)) names.emplace_back(data.cFileName);
      FindClose(search);
    }
    // Drops "." and "..", which "*" may list, so only real entries are compared.
    names.erase(std::remove_if(names.begin(), names.end(), [](const std::string& n) { return n == "." || n == ".."; }),
                names.end());
    const std::vector<std::string> expected =
        std::string(pattern).starts_with("a") ? std::vector<std::string>{} : std::vector<std::string>{"??.loc", "plain.loc"};
    EXPECT_EQ(names, expected) << pattern;
  }
}

}  // namespace
