// The real program started from a folder whose name holds a character that
// Windows forbids in names, or one that code page 1251 lacks: it has no
// folder of its own to take its files from, so it says it cannot load them
// and ends. It takes no other folder in
// its place: neither the current folder nor the one the name would lead to
// as part of a Windows path (from a\b, the folder b in a). Each of these
// holds a whole program folder of its own.
#include "ProgramRun.h"
#include "support/CurrentFolder.h"
#include "support/qt/ProgramFiles.h"

#include <framework/Dialogs.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace velmora::test {
namespace {

struct ForbiddenFolder {
  const char* Name;
  const char* Folder;
};

void PrintTo(const ForbiddenFolder& c, std::ostream* out) { *out << c.Name; }

class ForbiddenFolderTest : public ::testing::TestWithParam<ForbiddenFolder> {
 protected:
  TestMachine Machine;
};

TEST_P(ForbiddenFolderTest, SaysItCannotLoadItsFilesAndUsesNoOtherFolder) {
  InstallProgramFiles(Machine);
  const fs::path folder = Machine.Root / GetParam().Folder;
  const fs::path current = Machine.Root / "current";
  const std::vector<fs::path> others = {Machine.Program, current, Machine.Root / "a" / "b"};
  for (const fs::path& copy : {folder, current, Machine.Root / "a" / "b"}) {
    fs::create_directories(copy);
    fs::copy(Machine.Program, copy, fs::copy_options::recursive);
  }
  std::map<fs::path, std::map<std::string, std::string>> before;
  for (const fs::path& each : others) before[each] = FolderContent(each);
  before[folder] = FolderContent(folder);

  XServer server;
  ASSERT_FALSE(server.Display.empty()) << "no X server";
  const ExpectedBox box{"Velmora Error", "Error loading program files. Reinstalling the program can fix this error",
                        MB_OK | MB_ICONERROR};
  ProgramRun run;
  {
    const CurrentFolder inCurrent(current);
    run = RunProgram(Machine, &server, &box, folder);
  }
  EXPECT_TRUE(run.BoxSeen) << "windows left: " << ::testing::PrintToString(run.WindowsLeft);
  EXPECT_EQ(run.BoxCompared, "same");
  EXPECT_EQ(run.ExitCode, 0);

  fs::remove(folder / "Velmora");
  // Whole program folders differ at length: the folder is named only.
  EXPECT_TRUE(FolderContent(folder) == before[folder]);
  for (const fs::path& each : others) EXPECT_TRUE(FolderContent(each) == before[each]) << each;
}

INSTANTIATE_TEST_SUITE_P(Program, ForbiddenFolderTest,
                         ::testing::Values(ForbiddenFolder{"Quote", "a\"b"}, ForbiddenFolder{"Backslash", "a\\b"},
                                           // "程序" in UTF-8.
                                           ForbiddenFolder{"OutsideCodePage", "\xE7\xA8\x8B\xE5\xBA\x8F"}),
                         [](const ::testing::TestParamInfo<ForbiddenFolder>& info) { return info.param.Name; });

}  // namespace
}  // namespace velmora::test
