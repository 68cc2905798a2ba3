/*
 * Tests two groups of functions: the launchers, each of which starts one system tool from the
 * machine's system32 folder, and ShowHiddenComponents, which rewrites the inf folder's sysoc.inf
 * with every "HIDE" removed in any letter case. Each test gets a fresh machine from the fixture;
 * the launcher tests replace the tools with recording programs and compare the command lines they
 * receive. The list tests cover eight-bit lists, where line ends become CR LF, and UTF-16 lists
 * that begin with a byte-order mark. They also check that a list too big to handle, or one that
 * cannot be written, stays byte for byte as it was and leaves no extra file in the inf folder.
 */
#include "SystemTools.h"

#include "XFunc/XFunc.h"

#include "support/FileSizeLimit.h"
#include "support/RecordingProgram.h"
#include "support/TestMachine.h"

#include <platform/Machine.h>

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using velmora::test::FileSizeLimit;
using velmora::test::ReadHostFile;
using velmora::test::TestMachine;
using velmora::test::WaitForArguments;
using velmora::test::WriteExecutable;
using velmora::test::WriteRecordingProgram;
using velmora::test::WriteHostFile;

// Each value becomes one byte, so {0xFF, 0xFE} gives the two-byte string that the list tests treat
// as a byte-order mark.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

// UTF-16 little-endian bytes of a text, without a byte-order mark of their own.
std::string Utf16(const std::u16string& text) {
  std::string s;
  // Surrogate pairs pass through as two units; u"a" gives the bytes 'a', 0.
  for (char16_t unit : text) {
    s += static_cast<char>(unit & 0xFF);
    s += static_cast<char>(unit >> 8);
  }
  return s;
}

class SystemTools : public ::testing::Test {
 protected:
  SystemTools() {
    platform::EnsureMachine();
    System32 = platform::DriveC() / "WINDOWS" / "system32";
    Inf = platform::DriveC() / "WINDOWS" / "inf";
    List = Inf / "sysoc.inf";
  }
  // Every file in the inf folder except the list. The failure tests expect this to be empty, so a
  // temporary or partial file left behind by a write shows up here.
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Inf))
      if (entry.path() != List) names.push_back(entry.path().filename().string());
    return names;
  }
  TestMachine Machine;
  fs::path System32;
  fs::path Inf;
  fs::path List;
};

// One row per launcher: Run is the function under test, and Arguments is what a tool that is not a
// document must receive.
struct Launcher {
  const char* Name;
  bool (*Run)();
  const char* Tool;  // the file that stands in system32
  bool Document;     // opened by mmc.exe
  std::vector<std::string> Arguments;
};

const std::vector<Launcher>& Launchers() {
  static const std::vector<Launcher> launchers = {
      {"RunSfcScan", RunSfcScan, "sfc.exe", false, {"/scannow"}},
      {"RunMsconfig", RunMsconfig, "msconfig", false, {}},
      {"RunDefragmenter", RunDefragmenter, "dfrg.msc", true, {}},
      {"RunDiskManagement", RunDiskManagement, "diskmgmt.msc", true, {}},
      {"RunDxDiag", RunDxDiag, "dxdiag.exe", false, {}},
      {"RunLocalUsers", RunLocalUsers, "lusrmgr.msc", true, {}},
      {"RunNtBackup", RunNtBackup, "ntbackup.exe", false, {}},
      {"RunRegistryEditor", RunRegistryEditor, "regedit", false, {}},
      {"RunWindowsUpdate", RunWindowsUpdate, "wupdmgr.exe", false, {}},
      {"RunServices", RunServices, "services.msc", true, {}},
      {"RunGroupPolicy", RunGroupPolicy, "gpedit.msc", true, {}},
      {"RunDeviceManager", RunDeviceManager, "devmgmt.msc", true, {}},
  };
  return launchers;
}

TEST_F(SystemTools, EachLauncherStartsItsToolWithItsParameters) {
  const fs::path record = Machine.Root / "record";
  WriteRecordingProgram(System32 / "mmc.exe", record);
  // A document is written as a console file that the recording mmc.exe opens. Any other tool is
  // itself a recording program.
  for (const Launcher& l : Launchers()) {
    if (l.Document) WriteHostFile(System32 / l.Tool, "<console/>");
    else WriteRecordingProgram(System32 / l.Tool, record);
    // The record is removed first so that WaitForArguments sees only this launcher's command line.
    fs::remove(record);
    ASSERT_TRUE(l.Run()) << l.Name;
    const auto arguments = WaitForArguments(record);
    ASSERT_TRUE(arguments) << l.Name;
    const std::vector<std::string> expected =
        l.Document ? std::vector<std::string>{std::string("C:\\WINDOWS\\system32\\") + l.Tool} : l.Arguments;
    EXPECT_EQ(*arguments, expected) << l.Name;
  }
}

TEST_F(SystemTools, LauncherOfAnAbsentToolFails) {
  // The fresh machine has no tools in system32, so every launcher must report failure.
  for (const Launcher& l : Launchers()) EXPECT_FALSE(l.Run()) << l.Name;
  // A console document without the console to open it fails as well.
  WriteHostFile(System32 / "services.msc", "<console/>");
  EXPECT_FALSE(RunServices());
}

TEST_F(SystemTools, NewMachineListHidesComponentsThatUnhidingShows) {
  const std::string before = ReadHostFile(List);
  ASSERT_NE(before.find("[Components]\r\n"), std::string::npos);
  for (const char* mark : {",HIDE,", ",Hide,", ",hide,"}) EXPECT_NE(before.find(mark), std::string::npos) << mark;
  ASSERT_TRUE(ShowHiddenComponents());
  const std::string after = ReadHostFile(List);
  EXPECT_NE(after.find("Indexing=ocgen.dll,OcEntry,indexing.inf,,7\r\n"), std::string::npos);
  std::string folded = after;
  for (char& c : folded) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(folded.find("HIDE"), std::string::npos);
  // Each removed mark is four bytes, so a new list with five marks shrinks by exactly 20 bytes.
  EXPECT_EQ(after.size(), before.size() - 4 * 5);
}

TEST_F(SystemTools, ExistingListIsKeptWhenTheMachineIsPreparedAgain) {
  WriteHostFile(List, "[Components]\r\nmine=x,,7\r\n");
  platform::SelectMachine(Machine.Machine);
  ASSERT_TRUE(platform::EnsureMachine());
  EXPECT_EQ(ReadHostFile(List), "[Components]\r\nmine=x,,7\r\n");
}

TEST_F(SystemTools, PreparingTheMachineFailsWhenTheListCannotBeWritten) {
  fs::remove(List);
  platform::SelectMachine(Machine.Machine);
  bool ensured;
  {
    // A 16-byte file size limit makes writing a new list fail part way through.
    FileSizeLimit limit(16);
    ensured = platform::EnsureMachine();
  }
  EXPECT_FALSE(ensured);
  EXPECT_FALSE(fs::exists(List));
  EXPECT_TRUE(Leftovers().empty());
}

TEST_F(SystemTools, UnhidesEightBitListsAndWritesCrLf) {
  struct Case {
    std::string Before;
    std::string After;
  };
  // Removal repeats until no mark is left: "HIHIDEDE" loses its inner HIDE, which leaves a new
  // "HIDE" that is removed too, giving "". "HIDDEN" is no mark. A lone carriage return is dropped,
  // and a text that does not end in a newline gets none. The mark followed by a newline, with no
  // even UTF-16 body, is still handled as eight-bit, since its newline gains a carriage return.
  const std::vector<Case> cases = {
      {"a=x,HIDE,7\nb=x,Hide,7\r\nc=x,hide,7\n", "a=x,,7\r\nb=x,,7\r\nc=x,,7\r\n"},
      {"HIHIDEDE", ""},
      {"hiHidEde\r\n", "\r\n"},
      {"ThisHideAway, HIDDEN\n", "ThisAway, HIDDEN\r\n"},
      {"no marks\nat all", "no marks\r\nat all"},
      {"lone\rreturn\n", "lonereturn\r\n"},
      {"Компонент,hide,7\n", "Компонент,,7\r\n"},
      {Bytes({0xFF, 0xFE, '\n'}), Bytes({0xFF, 0xFE, '\r', '\n'})},
      {"", ""},
  };
  for (const Case& c : cases) {
    WriteHostFile(List, c.Before);
    EXPECT_TRUE(ShowHiddenComponents()) << c.Before;
    EXPECT_EQ(ReadHostFile(List), c.After) << c.Before;
  }
  EXPECT_TRUE(Leftovers().empty());
}

TEST_F(SystemTools, UnhidesUtf16ListsKeepingTheirEncoding) {
  const std::string bom = Bytes({0xFF, 0xFE});
  struct Case {
    std::string Before;
    std::string After;
  };
  // In UTF-16 the line ends stay as they were, a lone "\n" included. The text ends at the first
  // NUL unit, so the "hide" after it is dropped. An odd trailing byte is dropped as well. The
  // full-width H is not folded, so it is no mark.
  const std::vector<Case> cases = {
      {bom + Utf16(u"a,HIDE,7\r\nb,hide,7\r\nc,Hide,7\n"), bom + Utf16(u"a,,7\r\nb,,7\r\nc,,7\n")},
      {bom + Utf16(u"HIhIdEde"), bom},
      {bom + Utf16(u"Компонент,hide") + Utf16(std::u16string(1, u'\0')) + Utf16(u"hide"),
       bom + Utf16(u"Компонент,")},
      {bom + Utf16(u"x,HIDE") + "y", bom + Utf16(u"x,")},
      {bom + Utf16(u"\uFF28IDE"), bom + Utf16(u"\uFF28IDE")},
  };
  for (const Case& c : cases) {
    WriteHostFile(List, c.Before);
    EXPECT_TRUE(ShowHiddenComponents());
    EXPECT_EQ(ReadHostFile(List), c.After);
  }
}

// Removes the first "HIDE" of the folded copy and searches again from the
// start, until none is left.
template <typename Text>
Text RemovedOneByOne(Text text) {
  // Only ASCII letters are folded. The text and its folded copy are erased at the same index, so
  // both stay aligned.
  Text folded = text;
  for (auto& unit : folded)
    if (unit >= 'a' && unit <= 'z') unit = static_cast<typename Text::value_type>(unit - 'a' + 'A');
  const Text word = {'H', 'I', 'D', 'E'};
  for (size_t at; (at = folded.find(word)) != Text::npos;) {
    text.erase(at, 4);
    folded.erase(at, 4);
  }
  return text;
}

TEST_F(SystemTools, WritesWhatTheWholeFileFunctionsWouldWrite) {
  // Short lists of the letters of the word in both cases, line ends, lone
  // carriage returns, NULs and the byte-order mark's bytes, half of them
  // beginning with the mark.
  const std::string alphabet = std::string("hideHIDE\r\nx\xFF\xFE") + '\0';
  // A fixed seed makes the 100 cases the same on every run.
  std::mt19937 random(6);
  const std::string reference = (Machine.Root / "reference.inf").string();
  // The reference file is passed to the whole-file functions by the same host path prefixed with
  // Z:.
  const std::string referenceWin = "Z:" + reference;
  for (int i = 0; i < 100; ++i) {
    std::string before = i % 2 == 0 ? Bytes({0xFF, 0xFE}) : std::string();
    // Each case has between 0 and 23 random characters after the optional mark.
    const size_t length = random() % 24;
    for (size_t k = 0; k < length; ++k) before += alphabet[random() % alphabet.size()];
    WriteHostFile(List, before);
    WriteHostFile(reference, before);
    if (IsUnicodeFile(referenceWin))
      WriteWideFile(referenceWin.c_str(), RemovedOneByOne(ReadWideFile(referenceWin)));
    else
      WriteTextFile(referenceWin.c_str(), RemovedOneByOne(ReadTextFile(referenceWin)));
    ASSERT_TRUE(ShowHiddenComponents());
    ASSERT_EQ(ReadHostFile(List), ReadHostFile(reference)) << i;
  }
}

TEST_F(SystemTools, ListOfFourGibibytesOrMoreIsRefusedAndStaysAsItWas) {
  const uint64_t fourGiB = uint64_t{1} << 32;
  const std::string eightBit = "[Components]\nX=a,HIDE,7\n";
  const std::string wide = Bytes({0xFF, 0xFE}) + Utf16(u"[Components]\r\nX=a,HIDE,7\r\n");
  struct Case {
    std::string Head;  // the first bytes; the rest is a hole of zero bytes
    uint64_t Size;
  };
  // The sizes are 4 GiB plus the head, exactly 4 GiB, and 4 GiB + 1 for the UTF-16 head, which
  // makes its length odd.
  for (const Case& c : {Case{eightBit, fourGiB + eightBit.size()}, Case{wide, fourGiB + wide.size()},
                        Case{eightBit, fourGiB}, Case{wide, fourGiB + 1}}) {
    WriteHostFile(List, c.Head);
    // Growing the file fills it with zero bytes after the head.
    fs::resize_file(List, c.Size);
    bool shown;
    {
      // Whatever goes wrong, nothing near the list's size is written.
      FileSizeLimit limit(1 << 20);
      shown = ShowHiddenComponents();
    }
    EXPECT_FALSE(shown) << c.Size;
    EXPECT_EQ(fs::file_size(List), c.Size);
    std::ifstream list(List, std::ios::binary);
    std::string head(c.Head.size(), '\0');
    list.read(head.data(), static_cast<std::streamsize>(head.size()));
    EXPECT_EQ(head, c.Head) << c.Size;
    EXPECT_TRUE(Leftovers().empty());
  }
}

TEST_F(SystemTools, MissingListFailsAndIsNotCreated) {
  fs::remove(List);
  EXPECT_FALSE(ShowHiddenComponents());
  EXPECT_FALSE(fs::exists(List));
  EXPECT_TRUE(Leftovers().empty());
}

// Runs ShowHiddenComponents where the Windows folder may not be changed: with
// the folder read-only, and, since the superuser writes anyway, as another
// account when the tests run as the superuser.
bool ShowHiddenComponentsInReadOnlyFolder(const fs::path& root, const fs::path& inf) {
  const fs::perms readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
  fs::permissions(inf, readOnly);
  bool result;
  // Without superuser rights, the folder's read-only mode alone is enough to block the write.
  if (::geteuid() != 0) {
    result = ShowHiddenComponents();
  } else {
    // The other account owns the folder and the list, so only the folder's
    // mode stands in its way.
    fs::permissions(root, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    EXPECT_EQ(::chown(inf.c_str(), 65534, 65534), 0);
    EXPECT_EQ(::chown((inf / "sysoc.inf").c_str(), 65534, 65534), 0);
    // The child's exit code reports back: 2 means it could not switch accounts, 1 means the call
    // succeeded, and 0 means it failed.
    const pid_t child = ::fork();
    if (child == 0) {
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
      ::_exit(ShowHiddenComponents() ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2);
    result = WIFEXITED(status) && WEXITSTATUS(status) == 1;
  }
  // Write rights on the folder are given back once the call is done.
  fs::permissions(inf, fs::perms::owner_all, fs::perm_options::add);
  return result;
}

TEST_F(SystemTools, ListInReadOnlyFolderFailsAndStaysAsItWas) {
  const std::string before = "[Components]\r\nIndexing=ocgen.dll,OcEntry,indexing.inf,HIDE,7\r\n";
  WriteHostFile(List, before);
  EXPECT_FALSE(ShowHiddenComponentsInReadOnlyFolder(Machine.Root, Inf));
  EXPECT_EQ(ReadHostFile(List), before);
  EXPECT_TRUE(Leftovers().empty());
}

TEST_F(SystemTools, ReadOnlyListFailsAndStaysAsItWas) {
  const std::string before = "[Components]\r\nIndexing=ocgen.dll,OcEntry,indexing.inf,HIDE,7\r\n";
  WriteHostFile(List, before);
  // All write bits are removed, so only reading is allowed.
  fs::permissions(List, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_FALSE(ShowHiddenComponents());
  fs::permissions(List, fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(ReadHostFile(List), before);
  EXPECT_TRUE(Leftovers().empty());
}

TEST_F(SystemTools, ShortWriteFailsAndLeavesTheListAsItWas) {
  const std::string bom = Bytes({0xFF, 0xFE});
  for (const std::string& before :
       {std::string("[Components]\nIndexing=ocgen.dll,OcEntry,indexing.inf,HIDE,7\n"),
        bom + Utf16(u"[Components]\r\nIndexing=ocgen.dll,OcEntry,indexing.inf,HIDE,7\r\n")}) {
    WriteHostFile(List, before);
    bool shown;
    {
      // Both lists are longer than 16 bytes, so the rewritten list cannot be written in full.
      FileSizeLimit limit(16);
      shown = ShowHiddenComponents();
    }
    EXPECT_FALSE(shown);
    EXPECT_EQ(ReadHostFile(List), before);
    EXPECT_TRUE(Leftovers().empty());
  }
}

}  // namespace
