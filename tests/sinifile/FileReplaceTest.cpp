// Whole-file replacement: the new bytes go to a temporary file of its own
// beside the target, so that nothing planted beside the target is written
// through, and nothing of the replacement stays behind.
#include "SIniFile/FileReplace.h"

#include "SIniFile/SIniFile.h"
#include "support/FileSizeLimit.h"
#include "support/TestMachine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

using velmora::test::FileSizeLimit;
using velmora::test::FolderContent;
using velmora::test::ReadHostFile;
using velmora::test::TestMachine;
using velmora::test::WriteHostFile;

using Content = std::map<std::string, std::string>;

class FileReplace : public ::testing::Test {
 protected:
  // Win gives the Windows path of a name in the program folder, and Host the host path of the same
  // file.
  std::string Win(const std::string& name) const { return Machine.ProgramWinPath() + name; }
  fs::path Host(const std::string& name) const { return Machine.Program / name; }
  TestMachine Machine;
};

// Something an attacker put where a predictable temporary name would be.
struct Planted {
  const char* Name;
  // Puts something at the temporary's predictable path that reaches the victim file, or a file of
  // its own.
  std::function<void(const fs::path& temporary, const fs::path& victim)> Plant;
};

// Lets gtest print a case by its Name.
void PrintTo(const Planted& planted, std::ostream* out) { *out << planted.Name; }

class PlantedTemporary : public FileReplace, public ::testing::WithParamInterface<Planted> {};

TEST_P(PlantedTemporary, IsNeitherWrittenThroughNorTouched) {
  const fs::path victim = Machine.Root / "victim";
  WriteHostFile(victim, "the user's own file");
  for (const char* target : {"Velmora.ini", "sysoc.inf"}) {
    SCOPED_TRACE(target);
    WriteHostFile(Host(target), "old");
    GetParam().Plant(Host(std::string(target) + ".tmp"), victim);
    // symlink_status does not follow links, so the type of the planted entry itself is kept and
    // checked again after the replacement.
    const fs::file_status planted = fs::symlink_status(Host(std::string(target) + ".tmp"));

    EXPECT_TRUE(ReplaceFileContents(Win(target), "new bytes"));
    EXPECT_EQ(ReadHostFile(Host(target)), "new bytes");
    // The victim keeps its text through a symbolic link and a hard link alike, so nothing was
    // written through the planted entry.
    EXPECT_EQ(ReadHostFile(victim), "the user's own file");
    EXPECT_EQ(fs::symlink_status(Host(std::string(target) + ".tmp")).type(), planted.type());
  }
  // The dangling link's target must not have been created by writing through it.
  EXPECT_FALSE(fs::exists(Machine.Root / "nowhere"));
}

INSTANTIATE_TEST_SUITE_P(
    Replacements, PlantedTemporary,
    ::testing::Values(
        Planted{"LinkToAnotherFile", [](const fs::path& t, const fs::path& v) { fs::create_symlink(v, t); }},
        Planted{"LinkToNothing",
                [](const fs::path& t, const fs::path& v) { fs::create_symlink(v.parent_path() / "nowhere", t); }},
        Planted{"HardLinkToAnotherFile", [](const fs::path& t, const fs::path& v) { fs::create_hard_link(v, t); }},
        Planted{"PlainFile", [](const fs::path& t, const fs::path&) { WriteHostFile(t, "planted"); }}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(FileReplace, SettingsFileSaveDoesNotWriteThroughAPlantedLink) {
  const fs::path victim = Machine.Root / "victim";
  WriteHostFile(victim, "the user's own file");
  WriteHostFile(Host("Velmora.ini"), "Width\n640\n");
  // SIniFileClass::Save is checked against the same planted link; it writes CRLF line endings.
  fs::create_symlink(victim, Host("Velmora.ini.tmp"));
  SIniFileClass ini(Win("Velmora.ini"));
  ini.SetIntValue("Width", 800);
  ini.Save();
  EXPECT_EQ(ReadHostFile(Host("Velmora.ini")), "Width\r\n800\r\n");
  EXPECT_EQ(ReadHostFile(victim), "the user's own file");
}

TEST_F(FileReplace, NothingOfTheReplacementStaysBehind) {
  WriteHostFile(Host("list.inf"), "old");
  EXPECT_TRUE(ReplaceFileContents(Win("list.inf"), "new"));
  // Only the target remains in the folder, both when it replaces a file and when it creates a new
  // one.
  EXPECT_EQ(FolderContent(Machine.Program), (Content{{"list.inf", "new"}}));

  EXPECT_TRUE(ReplaceFileContents(Win("fresh.inf"), "made"));
  EXPECT_EQ(FolderContent(Machine.Program), (Content{{"fresh.inf", "made"}, {"list.inf", "new"}}));
}

TEST_F(FileReplace, FailedWriteRemovesItsTemporaryAndKeepsTheTarget) {
  WriteHostFile(Host("list.inf"), "old");
  {
    // The size limit holds only inside this scope, making the write of more than four bytes fail.
    FileSizeLimit limit(4);
    EXPECT_FALSE(ReplaceFileContents(Win("list.inf"), "more than four bytes"));
  }
  // The failed write leaves no temporary, and the target keeps its old bytes.
  EXPECT_EQ(FolderContent(Machine.Program), (Content{{"list.inf", "old"}}));
}

TEST_F(FileReplace, TargetThatMayNotBeWrittenStaysAsItWas) {
  WriteHostFile(Host("list.inf"), "old");
  // With the target read-only, the replacement fails and its bytes stay; the write bit is given
  // back before the folder is checked.
  fs::permissions(Host("list.inf"), fs::perms::owner_read);
  EXPECT_FALSE(ReplaceFileContents(Win("list.inf"), "new"));
  fs::permissions(Host("list.inf"), fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(FolderContent(Machine.Program), (Content{{"list.inf", "old"}}));

  fs::create_directory(Host("closed"));
  // A folder without write permission takes no temporary, so the replacement fails and the folder
  // stays empty.
  fs::permissions(Host("closed"), fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_FALSE(ReplaceFileContents(Win("closed\\list.inf"), "new"));
  fs::permissions(Host("closed"), fs::perms::owner_all);
  EXPECT_TRUE(fs::is_empty(Host("closed")));
}

}  // namespace
