// WinExec starts the program its command line names, with the rest split as
// Windows splits parameters, and does not wait for it.
#include "support/TestMachine.h"

#include <windows.h>

#include <platform/Machine.h>
#include <platform/Paths.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using velmora::test::ReadHostFile;
using velmora::test::TestMachine;
using velmora::test::WriteHostFile;

void WriteExecutable(const fs::path& file, const std::string& content) {
  WriteHostFile(file, content);
  fs::permissions(file, fs::perms::owner_all);
}

// A program that writes its arguments to record, one per line in brackets,
// and "end" last.
void WriteRecordingProgram(const fs::path& file, const fs::path& record) {
  WriteExecutable(file, "#!/bin/sh\n{ for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; printf 'end\\n'; } > '" +
                            record.string() + "'\n");
}

// The arguments the program recorded, once it has written them whole; it runs
// on its own, so this waits for it, within a bound.
std::optional<std::vector<std::string>> WaitForArguments(const fs::path& record) {
  for (int i = 0; i < 1000; ++i) {
    const std::string text = ReadHostFile(record);
    if (text.size() >= 4 && text.compare(text.size() - 4, 4, "end\n") == 0) {
      std::vector<std::string> arguments;
      size_t start = 0;
      for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        if (text[start] == '[') arguments.push_back(text.substr(start + 1, end - start - 2));
      return arguments;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::nullopt;
}

std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

class WinExecTest : public ::testing::Test {
 protected:
  WinExecTest() {
    platform::EnsureMachine();
    Record = Machine.Root / "record";
  }
  TestMachine Machine;
  fs::path Record;
};

TEST_F(WinExecTest, StartsTheNamedProgramOrAnswersWhyNot) {
  const fs::path driveC = platform::DriveC();
  WriteRecordingProgram(driveC / "Program Files" / "Velmora Tools" / "tool.exe", Record);
  WriteRecordingProgram(driveC / "tools" / "tool.exe", Record);
  WriteRecordingProgram(Machine.Program / "Velmora", Record);
  WriteHostFile(driveC / "tools" / "notes.txt", "text, not a program");
  WriteExecutable(driveC / "tools" / "broken.exe", "no program format at all");
  const std::string launcherStyle = "\"" + Machine.ProgramWinPath() + "Velmora.exe\"";

  struct Case {
    std::string CommandLine;
    std::optional<std::vector<std::string>> Arguments;  // the program started with these
    UINT Code;                                          // else the answer: 2, 3, or 0 for any of 31 or less
  };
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
    fs::remove(Record);
    const UINT code = WinExec(c.CommandLine.c_str(), SW_SHOWNORMAL);
    if (c.Arguments) {
      EXPECT_GT(code, 31u) << c.CommandLine;
      EXPECT_EQ(WaitForArguments(Record), c.Arguments) << c.CommandLine;
    } else {
      if (c.Code != 0) {
        EXPECT_EQ(code, c.Code) << c.CommandLine;
      }
      EXPECT_LE(code, 31u) << c.CommandLine;
      EXPECT_FALSE(fs::exists(Record)) << c.CommandLine;
    }
  }
  EXPECT_EQ(WinExec(nullptr, SW_SHOWNORMAL), static_cast<UINT>(ERROR_FILE_NOT_FOUND));
}

TEST_F(WinExecTest, DoesNotWaitForTheProgramAndLeavesNoChild) {
  // The program blocks until the test writes to its pipe, which happens only
  // after WinExec has answered.
  const fs::path pipe = Machine.Root / "go";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const fs::path waiter = Machine.Root / "waiter";
  WriteExecutable(waiter, "#!/bin/sh\nread line < '" + pipe.string() + "'\nprintf '[%s]\\nend\\n' \"$line\" > '" +
                              Record.string() + "'\n");
  ASSERT_GT(WinExec(("\"" + platform::WindowsPath(waiter) + "\"").c_str(), SW_SHOWNORMAL), 31u);
  int status = 0;
  errno = 0;
  EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  std::ofstream(pipe) << "released\n";
  EXPECT_EQ(WaitForArguments(Record), std::vector<std::string>{"released"});
}

}  // namespace
