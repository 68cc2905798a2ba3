// WinExec starts the program its command line names, with the rest split as
// Windows splits parameters, and does not wait for it.
#include "support/RecordingProgram.h"
#include "support/TestMachine.h"

#include <windows.h>

#include <platform/Machine.h>
#include <platform/Paths.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using velmora::test::TestMachine;
using velmora::test::WaitForArguments;
using velmora::test::WriteExecutable;
using velmora::test::WriteRecordingProgram;
using velmora::test::WriteHostFile;

std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

class WinExecTest : public ::testing::Test {
 protected:
  WinExecTest() {
    platform::EnsureMachine();
    // Record is where the recording programs write the arguments they were started with, and where
    // WaitForArguments reads them.
    Record = Machine.Root / "record";
  }
  TestMachine Machine;
  fs::path Record;
};

TEST_F(WinExecTest, StartsTheNamedProgramOrAnswersWhyNot) {
  const fs::path driveC = platform::DriveC();
  WriteRecordingProgram(driveC / "Program Files" / "Velmora Tools" / "tool.exe", Record);
  WriteRecordingProgram(driveC / "tools" / "tool.exe", Record);
  // Written without ".exe"; launcherStyle names it Velmora.exe and must still start it.
  WriteRecordingProgram(Machine.Program / "Velmora", Record);
  WriteHostFile(driveC / "tools" / "notes.txt", "text, not a program");
  WriteExecutable(driveC / "tools" / "broken.exe", "no program format at all");
  const std::string launcherStyle = "\"" + Machine.ProgramWinPath() + "Velmora.exe\"";

  struct Case {
    std::string CommandLine;
    std::optional<std::vector<std::string>> Arguments;  // the program started with these
    UINT Code;                                          // else the answer: 2, 3, or 0 for any of 31 or less
  };
  // Unquoted, the Program Files path ends at its first space and so names a missing C:\Program;
  // after a closing quote the rest splits even with no space; a\"b gives a"b, "" an empty
  // argument, backslashes not before a quote stay as they are, "d""e" gives d"e, and shell
  // characters and UTF-8 pass through literally.
  const std::vector<Case> cases = {
      {"\"C:\\Program Files\\Velmora Tools\\tool.exe\"", std::vector<std::string>{}, 0},
      {"\"C:\\Program Files\\Velmora Tools\\tool.exe\" /a \"b c\"", std::vector<std::string>{"/a", "b c"}, 0},
      {"C:\\tools\\tool.exe x y", std::vector<std::string>{"x", "y"}, 0},
      {"C:\\TOOLS\\TOOL.EXE", std::vector<std::string>{}, 0},
      {"\"C:\\tools\\tool.exe\"next", std::vector<std::string>{"next"}, 0},
      {"C:\\tools\\tool.exe a\\\"b \"\" c\\\\ \"d\"\"e\"",
       std::vector<std::string>{"a\"b", "", "c\\\\", "d\"e"}, 0},
      {"C:\\tools\\tool.exe $HOME;`id`|* файл", std::vector<std::string>{"$HOME;`id`|*", Utf8(u8"файл")}, 0},
      {launcherStyle, std::vector<std::string>{}, 0},
      {"C:\\tools\\tool", std::vector<std::string>{}, 0},
      {"C:\\tools\\missing.exe", std::nullopt, ERROR_FILE_NOT_FOUND},
      {"\"C:\\Program Files\\Velmora Tools\\missing.exe\" a", std::nullopt, ERROR_FILE_NOT_FOUND},
      {"C:\\Program Files\\Velmora Tools\\tool.exe", std::nullopt, ERROR_FILE_NOT_FOUND},
      {"", std::nullopt, ERROR_FILE_NOT_FOUND},
      {"C:\\nowhere\\tool.exe", std::nullopt, ERROR_PATH_NOT_FOUND},
      {"\"C:\\no where\\tool.exe\" a", std::nullopt, ERROR_PATH_NOT_FOUND},
      {"C:\\tools\\notes.txt", std::nullopt, 0},
      {"C:\\tools\\broken.exe", std::nullopt, 0},
      {"C:\\tools", std::nullopt, 0},
  };
  for (const Case& c : cases) {
    // Removed first so a record from an earlier case cannot pass for this one.
    fs::remove(Record);
    const UINT code = WinExec(c.CommandLine.c_str(), SW_SHOWNORMAL);
    if (c.Arguments) {
      // WinExec answers above 31 when it started the program.
      EXPECT_GT(code, 31u) << c.CommandLine;
      EXPECT_EQ(WaitForArguments(Record), c.Arguments) << c.CommandLine;
    } else {
      if (c.Code != 0) {
        EXPECT_EQ(code, c.Code) << c.CommandLine;
      }
      // Failures answer 31 or less, and no record means nothing ran.
      EXPECT_LE(code, 31u) << c.CommandLine;
      EXPECT_FALSE(fs::exists(Record)) << c.CommandLine;
    }
  }
  // A null command line answers like an empty one.
  EXPECT_EQ(WinExec(nullptr, SW_SHOWNORMAL), static_cast<UINT>(ERROR_FILE_NOT_FOUND));
}

TEST_F(WinExecTest, DoesNotWaitForTheProgramAndLeavesNoChild) {
  // The program blocks until the test writes to its pipe, which happens only
  // after WinExec has answered.
  const fs::path pipe = Machine.Root / "go";
  // Opening the FIFO for reading blocks the script until this test opens it for writing.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const fs::path waiter = Machine.Root / "waiter";
  WriteExecutable(waiter, "#!/bin/sh\nread line < '" + pipe.string() + "'\nprintf '[%s]\\nend\\n' \"$line\" > '" +
                              Record.string() + "'\n");
  // If WinExec waited for the program, this call would never return, because the script is still
  // blocked on the FIFO.
  ASSERT_GT(WinExec(("\"" + platform::WindowsPath(waiter).value() + "\"").c_str(), SW_SHOWNORMAL), 31u);
  int status = 0;
  errno = 0;
  // With WNOHANG a running child would give 0; -1 with ECHILD shows this process has no child at
  // all.
  EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  // Only now is the script released; WaitForArguments then finds the line it read.
  std::ofstream(pipe) << "released\n";
  EXPECT_EQ(WaitForArguments(Record), std::vector<std::string>{"released"});
}

}  // namespace
