/*
 * Tests the platform's ShellExecuteA, WinExec and GetWindowsDirectoryA against a test machine
 * whose drive C: is a host folder. Each test writes small /bin/sh scripts under Windows program
 * names into the machine's system32 or WINDOWS folder. A script writes its working folder and each
 * argument to a record file, and WaitForRecord polls that file until it is complete. The fixture
 * removes the record before each run, so a record left by an earlier case cannot pass a later one.
 * A result above 32 means a program was started; otherwise the result is one of the SE_ERR_ codes.
 */
#include "support/TestMachine.h"

#include <windows.h>

#include <platform/Machine.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using velmora::test::ReadHostFile;
using velmora::test::TestMachine;
using velmora::test::WriteHostFile;

// A started tool's record: its working folder and its arguments.
struct Record {
  std::string Folder;
  std::vector<std::string> Arguments;
};

void WriteExecutable(const fs::path& file, const std::string& content) {
  WriteHostFile(file, content);
  // The script is made executable so its #! line can run it.
  fs::permissions(file, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
}

// A tool that writes its folder and arguments to record, one per line, and
// "end" last, using nothing but the shell's built-ins.
void WriteRecordingTool(const fs::path& file, const fs::path& record) {
  // The record is written whole through one redirection, with "end" last, so a reader can tell a
  // finished record from a partial one. The brackets keep empty arguments and spaces visible.
  WriteExecutable(file, "#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; "
                        "printf 'end\\n'; } > '" + record.string() + "'\n");
}

// The record once the tool has written it whole; the tool runs on its own, so
// this waits for it, within a bound.
std::optional<Record> WaitForRecord(const fs::path& record) {
  // Up to 1000 polls 10 ms apart, about ten seconds in all, before it gives up with no record.
  for (int i = 0; i < 1000; ++i) {
    const std::string text = ReadHostFile(record);
    if (text.size() >= 4 && text.compare(text.size() - 4, 4, "end\n") == 0) {
      Record result;
      size_t start = 0;
      bool first = true;
      for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = text.substr(start, end - start);
        // The first line is the folder; every other line except "end" loses its brackets, so an
        // argument that is itself "end" arrives as "[end]" and is still kept.
        if (first) result.Folder = line;
        else if (line != "end") result.Arguments.push_back(line.substr(1, line.size() - 2));
        first = false;
      }
      return result;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::nullopt;
}

// Turns the returned HINSTANCE into an integer, so it can be compared with the 32 threshold and
// the SE_ERR_ codes.
intptr_t Execute(const char* file, const char* parameters = nullptr, const char* verb = nullptr,
                 const char* directory = nullptr) {
  return reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, verb, file, parameters, directory, SW_RESTORE));
}

// Reinterprets the bytes of a u8 literal as plain char text.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

class Shell : public ::testing::Test {
 protected:
  Shell() {
    platform::EnsureMachine();
    System32 = platform::DriveC() / "WINDOWS" / "system32";
    Windows = platform::DriveC() / "WINDOWS";
    RecordFile = Machine.Root / "record";
  }
  // Runs file and gives the record of the tool that was started.
  std::optional<Record> RunAndRecord(const char* file, const char* parameters = nullptr,
                                     const char* directory = nullptr) {
    fs::remove(RecordFile);
    const intptr_t code = Execute(file, parameters, nullptr, directory);
    EXPECT_GT(code, 32) << file;
    // On failure there is no tool to wait for, so the record is not polled.
    if (code <= 32) return std::nullopt;
    return WaitForRecord(RecordFile);
  }
  TestMachine Machine;
  fs::path System32;
  fs::path Windows;
  fs::path RecordFile;
};

TEST_F(Shell, SplitsParametersAsAWindowsCommandLine) {
  WriteRecordingTool(System32 / "tool.exe", RecordFile);
  struct Case {
    const char* Parameters;
    std::vector<std::string> Arguments;
  };
  // Whitespace, tabs included, separates arguments, and quotes group. Inside quotes, "" gives one
  // literal quote. Backslashes are literal unless a quote follows: 2n of them then a quote give n
  // backslashes and a grouping quote, while 2n+1 give n backslashes and a literal quote. So a\\\"b
  // becomes a\"b. Shell symbols arrive unchanged.
  const std::vector<Case> cases = {
      {nullptr, {}},
      {"", {}},
      {"/scannow", {"/scannow"}},
      {"a b\tc", {"a", "b", "c"}},
      {"   lead   trail  ", {"lead", "trail"}},
      {"\"a b\" c", {"a b", "c"}},
      {"x\"y z\"w", {"xy zw"}},
      {"a \"\" b", {"a", "", "b"}},
      {"\"a\"\"b\"", {"a\"b"}},
      {"a\\\\b c\\", {"a\\\\b", "c\\"}},
      {"a\\\"b", {"a\"b"}},
      {"\"a\\\\\" b", {"a\\", "b"}},
      {"a\\\\\\\"b", {"a\\\"b"}},
      {"$HOME;`id`|*", {"$HOME;`id`|*"}},
      {"файл", {Utf8(u8"файл")}},
  };
  for (const Case& c : cases) {
    const std::optional<Record> record = RunAndRecord("tool.exe", c.Parameters);
    ASSERT_TRUE(record) << (c.Parameters ? c.Parameters : "(none)");
    EXPECT_EQ(record->Arguments, c.Arguments) << (c.Parameters ? c.Parameters : "(none)");
  }
}

TEST_F(Shell, FindsProgramsInTheWindowsFoldersOnly) {
  struct Case {
    const char* Folder;  // "system32", "windows" or "" for none
    const char* StandsAs;
    const char* Asked;
    bool Started;
  };
  // Only system32 and WINDOWS are searched. The .exe ending may be left off either the asked name
  // or the file, and letter case does not matter. An absolute path elsewhere fails, while one into
  // WINDOWS finds a file with no ending.
  const std::vector<Case> cases = {
      {"system32", "tool.exe", "tool.exe", true},
      {"system32", "tool.exe", "tool", true},
      {"system32", "tool", "tool", true},
      {"system32", "tool", "tool.exe", true},
      {"system32", "TOOL.EXE", "Tool.Exe", true},
      {"windows", "tool.exe", "tool.exe", true},
      {"system32", "tool.exe", "other.exe", false},
      {"system32", "tool.exe", "C:\\elsewhere\\tool.exe", false},
      {"windows", "tool", "C:\\WINDOWS\\tool.exe", true},
  };
  for (const Case& c : cases) {
    // Any folder but "windows" means system32.
    const fs::path folder = std::string(c.Folder) == "windows" ? Windows : System32;
    WriteRecordingTool(folder / c.StandsAs, RecordFile);
    fs::remove(RecordFile);
    const intptr_t code = Execute(c.Asked);
    if (c.Started) {
      EXPECT_GT(code, 32) << c.Asked;
      EXPECT_TRUE(WaitForRecord(RecordFile)) << c.Asked;
    } else {
      EXPECT_EQ(code, SE_ERR_FNF) << c.Asked;
    }
    // Removing the tool keeps a later case from starting a leftover of this one.
    fs::remove(folder / c.StandsAs);
  }
}

TEST_F(Shell, NeverStartsAProgramFromTheCurrentFolderOrTheHostPath) {
  const fs::path current = Machine.Root / "current";
  fs::create_directories(current);
  WriteRecordingTool(current / "planted.exe", RecordFile);
  const fs::path before = fs::current_path();
  fs::current_path(current);
  // The current folder is restored right after the call, so the remaining checks run from the
  // folder the test started in.
  const intptr_t planted = Execute("planted.exe");
  fs::current_path(before);
  EXPECT_EQ(planted, SE_ERR_FNF);
  // /bin/sh is on the host PATH, but not in the machine's Windows folders.
  EXPECT_EQ(Execute("sh"), SE_ERR_FNF);
  // With no record, neither the planted tool nor sh was started.
  EXPECT_FALSE(fs::exists(RecordFile));
}

TEST_F(Shell, AnswersWithAFailureCodeWhenNothingCanStart) {
  WriteHostFile(System32 / "notes.txt", "text");
  WriteExecutable(System32 / "broken.exe", "no program format at all");
  WriteRecordingTool(System32 / "tool.exe", RecordFile);
  // Missing, empty and null names give SE_ERR_FNF. A file that is no program gives SE_ERR_NOASSOC,
  // a script with no #! line fails with some code of 32 or less, the verb "print" gives
  // SE_ERR_NOASSOC, and a missing working folder gives SE_ERR_PNF.
  EXPECT_EQ(Execute("missing.exe"), SE_ERR_FNF);
  EXPECT_EQ(Execute(""), SE_ERR_FNF);
  EXPECT_EQ(Execute(nullptr), SE_ERR_FNF);
  EXPECT_EQ(Execute("notes.txt"), SE_ERR_NOASSOC);
  EXPECT_LE(Execute("broken.exe"), 32);
  EXPECT_EQ(Execute("tool.exe", nullptr, "print"), SE_ERR_NOASSOC);
  EXPECT_EQ(Execute("tool.exe", nullptr, nullptr, "C:\\no such folder"), SE_ERR_PNF);
  // None of the failed calls above may have started the tool, though it stands in system32.
  EXPECT_FALSE(fs::exists(RecordFile));
  EXPECT_GT(Execute("tool.exe", nullptr, "open"), 32);
  EXPECT_TRUE(WaitForRecord(RecordFile));
}

TEST_F(Shell, StartsNothingNamedWithMarksWindowsRefuses) {
  // Both names reach the program as "??": neither is started in their place.
  WriteRecordingTool(System32 / Utf8(u8"工具.exe"), RecordFile);
  WriteRecordingTool(System32 / Utf8(u8"程序"), RecordFile);
  fs::create_directories(platform::DriveC() / Utf8(u8"文件夹"));
  WriteRecordingTool(System32 / "tool.exe", RecordFile);
  EXPECT_EQ(Execute("??.exe"), SE_ERR_FNF);
  EXPECT_EQ(Execute("C:\\WINDOWS\\system32\\??"), SE_ERR_FNF);
  EXPECT_EQ(Execute("t*.exe"), SE_ERR_FNF);
  EXPECT_EQ(Execute("tool.exe", nullptr, nullptr, "C:\\???"), SE_ERR_PNF);
  EXPECT_EQ(WinExec("C:\\WINDOWS\\system32\\??.exe", SW_RESTORE), static_cast<UINT>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(WinExec("\"C:\\WINDOWS\\system32\\??\" /x", SW_RESTORE), static_cast<UINT>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(fs::exists(RecordFile));
}

TEST_F(Shell, StartsInTheGivenFolder) {
  WriteRecordingTool(System32 / "tool.exe", RecordFile);
  fs::create_directories(platform::DriveC() / "work");
  const std::optional<Record> record = RunAndRecord("tool.exe", nullptr, "C:\\work");
  ASSERT_TRUE(record);
  // The record holds the tool's pwd, which is compared with the canonical host path of the folder.
  EXPECT_EQ(fs::path(record->Folder), fs::canonical(platform::DriveC() / "work"));
}

TEST_F(Shell, OpensConsoleDocumentsWithMmc) {
  WriteHostFile(System32 / "dfrg.msc", "<console/>");
  // Without mmc.exe a console document opens with nothing. With mmc.exe present, it gets the
  // document's full Windows path as its only argument.
  EXPECT_EQ(Execute("dfrg.msc"), SE_ERR_NOASSOC);
  WriteRecordingTool(System32 / "mmc.exe", RecordFile);
  const std::optional<Record> record = RunAndRecord("dfrg.msc");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->Arguments, std::vector<std::string>{"C:\\WINDOWS\\system32\\dfrg.msc"});
  EXPECT_EQ(Execute("absent.msc"), SE_ERR_FNF);
}

TEST_F(Shell, HandsAddressesToTheHostOpener) {
  // The host PATH holds only a folder of this test while it runs.
  struct PathGuard {
    explicit PathGuard(const fs::path& folder) {
      const char* saved = std::getenv("PATH");
      Saved = saved != nullptr ? saved : "";
      ::setenv("PATH", folder.c_str(), 1);
    }
    ~PathGuard() { ::setenv("PATH", Saved.c_str(), 1); }
    std::string Saved;
  };
  const fs::path bin = Machine.Root / "bin";
  fs::create_directories(bin);
  PathGuard path(bin);
  // No xdg-open in the only PATH folder yet, so an address has nothing to open it.
  EXPECT_EQ(Execute("https://example.com/"), SE_ERR_NOASSOC);
  WriteRecordingTool(bin / "xdg-open", RecordFile);
  for (const char* address : {"http://example.com/a?b=1&c", "HTTPS://example.com/", "mailto:someone@example.com"}) {
    const std::optional<Record> record = RunAndRecord(address);
    ASSERT_TRUE(record) << address;
    // The address reaches the opener unchanged as its only argument, with ?, & and an upper-case
    // scheme kept.
    EXPECT_EQ(record->Arguments, std::vector<std::string>{address});
  }
}

TEST_F(Shell, NeverLooksUpAnAddressOrANameWithAColonAsAProgram) {
  // Programs stand wherever an address, read as a path, would lead: from the
  // current folder and in system32. Each notes its start in planted.
  const fs::path current = Machine.Root / "current";
  const fs::path planted = Machine.Root / "planted";
  // Each script records into planted, not RecordFile, so a start through a path reading of an
  // address can be told apart from the opener's record.
  for (const fs::path& file : {current / "http:" / "example.test" / "run", current / "HTTPS:" / "example.test" / "run",
                               current / "ftp:" / "example.test" / "run", System32 / "mailto:someone@example.test",
                               System32 / "Mailto:someone@example.test.exe"})
    WriteRecordingTool(file, planted);
  // The host PATH holds only a folder of this test, and the current folder
  // is the one above, while the test runs.
  struct Surroundings {
    // The current folder is saved before it is changed; the destructor restores the folder and
    // then PATH.
    Surroundings(const fs::path& path, const fs::path& folder) : Folder(fs::current_path()) {
      const char* saved = std::getenv("PATH");
      Path = saved != nullptr ? saved : "";
      ::setenv("PATH", path.c_str(), 1);
      fs::current_path(folder);
    }
    ~Surroundings() {
      fs::current_path(Folder);
      ::setenv("PATH", Path.c_str(), 1);
    }
    fs::path Folder;
    std::string Path;
  };
  const fs::path bin = Machine.Root / "bin";
  fs::create_directories(bin);
  const Surroundings surroundings(bin, current);

  // Another scheme, or a web address further on in a path, makes a name with
  // a colon, which Windows refuses: nothing is started.
  for (const std::string& file : {std::string("ftp://example.test/run"), "Z:" + current.string() + "/http://example.test/run",
                                  "z:" + current.string() + "\\http:\\example.test\\run"})
    EXPECT_EQ(Execute(file.c_str()), SE_ERR_FNF) << file;
  const std::vector<std::string> addresses = {"http://example.test/run", "HTTPS://example.test/run",
                                              "mailto:someone@example.test", "Mailto:someone@example.test.exe"};
  // Without the host's opener an address is opened by nothing.
  for (const std::string& address : addresses) EXPECT_EQ(Execute(address.c_str()), SE_ERR_NOASSOC) << address;
  WriteRecordingTool(bin / "xdg-open", RecordFile);
  for (const std::string& address : addresses) {
    const std::optional<Record> record = RunAndRecord(address.c_str());
    ASSERT_TRUE(record) << address;
    EXPECT_EQ(record->Arguments, std::vector<std::string>{address});
  }
  // No planted record means no address was ever run as a program file.
  EXPECT_FALSE(fs::exists(planted));
}

TEST_F(Shell, DoesNotWaitForTheProgramAndLeavesNoChild) {
  // The tool blocks until the test writes to its pipe, which happens only
  // after the shell has answered.
  const fs::path pipe = Machine.Root / "go";
  // Opening a FIFO to read blocks until a writer opens it, so the script cannot finish before the
  // test writes.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  WriteExecutable(System32 / "waiter.exe", "#!/bin/sh\nread line < '" + pipe.string() + "'\nprintf '%s\\nend\\n' \"$line\" > '" +
                                               RecordFile.string() + "'\n");
  // The shell must answer while the script is still blocked, which shows that it does not wait for
  // the program.
  ASSERT_GT(Execute("waiter.exe"), 32);
  int status = 0;
  errno = 0;
  // waitpid with -1 and WNOHANG failing with ECHILD shows that the test process has no child, so
  // the program is not left as one.
  EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  // The short-lived ofstream opens the FIFO for writing and releases the script; its line becomes
  // the record's first line, which lands in Folder.
  std::ofstream(pipe) << "released\n";
  const std::optional<Record> record = WaitForRecord(RecordFile);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->Folder, "released");
}

TEST(WindowsDirectory, FollowsTheWin32ReturnRules) {
  struct Case {
    UINT Size;
    UINT Result;
    const char* Buffer;
  };
  // "C:\WINDOWS" has 10 characters. With room for 11 or more, it is copied and 10 is returned;
  // with 10 or 0, the buffer is untouched and 11, the size needed with the terminator, is
  // returned.
  for (const Case& c : {Case{256, 10, "C:\\WINDOWS"}, Case{11, 10, "C:\\WINDOWS"}, Case{10, 11, "untouched"},
                        Case{0, 11, "untouched"}}) {
    char buffer[256] = "untouched";
    EXPECT_EQ(GetWindowsDirectoryA(buffer, c.Size), c.Result) << c.Size;
    EXPECT_STREQ(buffer, c.Buffer) << c.Size;
  }
  EXPECT_EQ(GetWindowsDirectoryA(nullptr, 0), 11u);
}

}  // namespace
