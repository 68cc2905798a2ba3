/*
 * Tests OFileSystem against a fresh TestMachine's program folder. Each test builds files on the
 * host with std::filesystem, drives OFileSystem through Windows-style paths made by Win(), and
 * checks either the listed entries or the host tree afterwards. Listing is checked for trailing
 * backslashes, kind and recursion choices, extension filters, appending to a filled vector, and
 * error-log behaviour. Removal is checked on files, trees, read-only parts and symbolic links.
 * CreatePath is checked on nested, repeated and blocked levels.
 */
#include "OFileSystem/OFileSystem.h"

#include "ErrorLog/ErrorLog.h"
#include "support/TestMachine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using velmora::test::TestMachine;
using velmora::test::WriteHostFile;

// One listed entry as "folder|name|d" or "folder|name|f", the folder relative
// to the listed root, so that expectations read plainly.
std::vector<std::string> Describe(const std::vector<OFileSystem::ifile>& entries, const std::string& root) {
  // rfind(root, 0) == 0 is a starts-with test. For root R and an entry whose Folder is R +
  // "sub\\", the entry b.txt becomes "sub\\|b.txt|f". A folder outside root keeps its whole text
  // behind "?", so a wrong folder shows up in a failed comparison.
  std::vector<std::string> out;
  for (const auto& e : entries) {
    std::string folder = e.Folder.rfind(root, 0) == 0 ? e.Folder.substr(root.size()) : "?" + e.Folder;
    out.push_back(folder + "|" + e.Name + "|" + (e.IsDirectory ? "d" : "f"));
  }
  return out;
}

using Lines = std::vector<std::string>;

class OFileSystemTest : public ::testing::Test {
 protected:
  // Win joins by plain concatenation, so the result is a child only because ProgramWinPath ends in
  // a backslash. Host names the same place on the host side.
  std::string Win(const std::string& name) const { return Machine.ProgramWinPath() + name; }
  fs::path Host(const std::string& name) const { return Machine.Program / name; }

  // The files data/a.txt and data/sub/b.txt, the empty folders data/sub/deep and data/z.
  void MakeTree() {
    fs::create_directories(Host("data/sub/deep"));
    fs::create_directories(Host("data/z"));
    WriteHostFile(Host("data/a.txt"), "a");
    WriteHostFile(Host("data/sub/b.txt"), "b");
  }

  // gtest builds a new fixture for each test, so every test starts with its own empty machine and
  // its own OFileSystem.
  TestMachine Machine;
  OFileSystem Fs;
};

TEST_F(OFileSystemTest, ListingWithOrWithoutTrailingBackslashIsTheSame) {
  MakeTree();
  const std::string root = Win("data\\");
  std::vector<OFileSystem::ifile> plain, slashed;
  // The third argument is noRecurse, so true lists one level only, and kind 3 takes both files and
  // folders. The expected listing shows entries in name order.
  Fs.List(Win("data"), plain, true, 3, nullptr);
  Fs.List(root, slashed, true, 3, nullptr);
  EXPECT_EQ(Describe(plain, root), (Lines{"|a.txt|f", "|sub|d", "|z|d"}));
  EXPECT_EQ(Describe(slashed, root), Describe(plain, root));
}

// Kind 1 selects files, 2 selects folders and 3 selects both. With recursion, a subfolder's own
// entries come right after it (sub, then sub\\b.txt and sub\\deep, then z). Recursion still
// descends into sub for kind 1, even though sub itself is not listed.
TEST_F(OFileSystemTest, KindAndRecursionChooseTheEntries) {
  MakeTree();
  const std::string root = Win("data\\");
  const struct {
    uint8_t kind;
    bool noRecurse;
    Lines expected;
  } cases[] = {
      {1, true, {"|a.txt|f"}},
      {1, false, {"|a.txt|f", "sub\\|b.txt|f"}},
      {2, true, {"|sub|d", "|z|d"}},
      {2, false, {"|sub|d", "sub\\|deep|d", "|z|d"}},
      {3, true, {"|a.txt|f", "|sub|d", "|z|d"}},
      {3, false, {"|a.txt|f", "|sub|d", "sub\\|b.txt|f", "sub\\|deep|d", "|z|d"}},
  };
  for (const auto& c : cases) {
    std::vector<OFileSystem::ifile> out;
    Fs.List(root, out, c.noRecurse, c.kind, nullptr);
    EXPECT_EQ(Describe(out, root), c.expected) << "kind " << int(c.kind) << " noRecurse " << c.noRecurse;
  }
  // Listing an existing tree, in any of these modes, writes nothing to the error log.
  EXPECT_TRUE(Machine.ErrorLogEntries().empty());
}

TEST_F(OFileSystemTest, ExtensionMustFollowTheLastDotExactly) {
  fs::create_directories(Host("localization/inner.loc"));
  for (const char* name : {"de.loc", "a.b.loc", "de.LOC", "de.loc.bak", "readme", "loc", ".loc"})
    WriteHostFile(Host("localization") / name, "");
  WriteHostFile(Host("localization/inner.loc/fr.loc"), "");
  const std::string root = Win("localization\\");
  std::vector<OFileSystem::ifile> out;
  // Lists files only, one level deep, filtered by "loc". The expected names show that the text
  // after the last dot must equal "loc" exactly, case included: "de.LOC" and "de.loc.bak" drop out
  // while ".loc" stays. The folder inner.loc is left out by kind, and its fr.loc by no recursion.
  Fs.List(root, out, true, 1, "loc");
  std::vector<std::string> names;
  for (const auto& e : out) names.push_back(e.Name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (Lines{".loc", "a.b.loc", "de.loc"}));
}

TEST_F(OFileSystemTest, ListAppendsAfterWhatIsThere) {
  MakeTree();
  // The braced fields are Name, Folder and IsDirectory. The entry already in the vector must stay
  // first, untouched.
  std::vector<OFileSystem::ifile> out{{"kept", "X:\\", false}};
  Fs.List(Win("data\\sub"), out, true, 1, nullptr);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].Name, "kept");
  EXPECT_EQ(out[1].Name, "b.txt");
  // Each entry's Folder is the listed folder with a backslash added, even though the argument had
  // none.
  EXPECT_EQ(out[1].Folder, Win("data\\sub\\"));
}

TEST_F(OFileSystemTest, ListingAMissingFolderLogsOneEntryAndAppendsNothing) {
  std::vector<OFileSystem::ifile> out;
  Fs.List(Win("missing"), out, false, 3, nullptr);
  EXPECT_TRUE(out.empty());
  const std::vector<std::string> entries = Machine.ErrorLogEntries();
  ASSERT_EQ(entries.size(), 1u);
  // The logged text names the search pattern: the folder with a backslash added, then "*.*".
  const std::string expected = "secondary\\OFileSystem\\OFileSystem line 990: " + Win("missing\\") +
                               "*.*: Не иннициализирован";
  EXPECT_NE(entries[0].find(expected), std::string::npos) << entries[0];
}

TEST_F(OFileSystemTest, ListingThrowsTenWhenTheLogCannotBeOpened) {
  // Pointing ProgramFolder at a folder that does not exist keeps the log from being opened. List
  // then throws the int 10 instead of returning, and appends nothing.
  ProgramFolder = Win("no-such-folder\\");
  std::vector<OFileSystem::ifile> out;
  try {
    Fs.List(Win("missing"), out, false, 3, nullptr);
    ADD_FAILURE() << "no exception";
  } catch (int code) {
    EXPECT_EQ(code, 10);
  }
  EXPECT_TRUE(out.empty());
}

TEST_F(OFileSystemTest, IsDirectoryOnlyForExistingFolders) {
  MakeTree();
  EXPECT_TRUE(Fs.IsDirectory(Win("data")));
  // Case and a trailing backslash do not matter. A file or a missing path gives false.
  EXPECT_TRUE(Fs.IsDirectory(Win("DATA\\sub\\")));
  EXPECT_FALSE(Fs.IsDirectory(Win("data\\a.txt")));
  EXPECT_FALSE(Fs.IsDirectory(Win("missing")));
}

TEST_F(OFileSystemTest, RemoveTakesAFileOrAWholeTree) {
  MakeTree();
  EXPECT_TRUE(Fs.Remove(Win("data\\a.txt")));
  EXPECT_FALSE(fs::exists(Host("data/a.txt")));
  EXPECT_TRUE(Fs.Remove(Win("data")));
  EXPECT_FALSE(fs::exists(Host("data")));
  EXPECT_TRUE(fs::exists(Machine.Program));
  // A second Remove of the same tree finds nothing and reports false. A missing parent folder also
  // gives false.
  EXPECT_FALSE(Fs.Remove(Win("data")));
  EXPECT_FALSE(Fs.Remove(Win("missing\\file")));
}

TEST_F(OFileSystemTest, RemoveFolderOfAnEmptyFolder) {
  fs::create_directory(Host("empty"));
  EXPECT_TRUE(Fs.RemoveFolder(Win("empty\\")));
  EXPECT_FALSE(fs::exists(Host("empty")));
  // A second RemoveFolder finds nothing and reports false.
  EXPECT_FALSE(Fs.RemoveFolder(Win("empty\\")));
}

TEST_F(OFileSystemTest, TreeWithAReadOnlySubFolderIsDeletedAsFarAsItGoes) {
  MakeTree();
  // Without write permission on sub, nothing inside it can be deleted. Permissions are given back
  // before the checks, so the machine's cleanup can still delete the tree.
  fs::permissions(Host("data/sub"), fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_FALSE(Fs.Remove(Win("data")));
  fs::permissions(Host("data/sub"), fs::perms::owner_all);
  // Entries come in name order: a.txt went first, the search ended in sub.
  EXPECT_FALSE(fs::exists(Host("data/a.txt")));
  EXPECT_TRUE(fs::exists(Host("data/sub/b.txt")));
  EXPECT_TRUE(fs::exists(Host("data/z")));
}

TEST_F(OFileSystemTest, ReadOnlyFileStopsTheRemoval) {
  MakeTree();
  // Only the file's own bit changes; its folder stays writable. Even so, both Remove and
  // RemoveFile refuse the file, after a.txt has already gone.
  fs::permissions(Host("data/sub/b.txt"), fs::perms::owner_read);
  EXPECT_FALSE(Fs.Remove(Win("data\\")));
  EXPECT_FALSE(fs::exists(Host("data/a.txt")));
  EXPECT_TRUE(fs::exists(Host("data/sub/b.txt")));
  EXPECT_FALSE(Fs.RemoveFile(Win("data\\sub\\b.txt")));
}

// The user's own folder and file, which links below the program folder lead to.
struct LinkTargets {
  // The targets sit under Root, outside the program folder. Content() snapshots both of them, so a
  // case can show that nothing reached through a link changed.
  explicit LinkTargets(const TestMachine& machine)
      : Folder(machine.Root / "user-folder"), File(machine.Root / "user-file") {
    fs::create_directories(Folder / "inner");
    WriteHostFile(Folder / "mine.txt", "mine");
    WriteHostFile(Folder / "inner" / "deep.txt", "deep");
    WriteHostFile(File, "file");
  }
  std::map<std::string, std::string> Content() const {
    auto content = velmora::test::FolderContent(Folder);
    content["file"] = velmora::test::ReadHostFile(File);
    return content;
  }
  fs::path Folder;
  fs::path File;
};

TEST_F(OFileSystemTest, RemovingNeverFollowsALink) {
  const struct {
    const char* name;
    const char* removed;  // in the program folder
    const char* argument;  // what the removal is given after the program folder
    // A member pointer lets one table drive both Remove and RemoveFolder.
    bool (OFileSystem::*remove)(const std::string&);
  } cases[] = {
      {"LinkToAFolder", "link", "link", &OFileSystem::Remove},
      {"LinkToAFolderAsAFolder", "link", "link\\", &OFileSystem::RemoveFolder},
      {"LinksInsideAFolder", "data", "data", &OFileSystem::Remove},
      {"LinksInsideAFolderAsAFolder", "data", "data\\", &OFileSystem::RemoveFolder},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LinkTargets targets(Machine);
    // Links are made at the top level, inside data at two depths, to a file, and to a path that
    // does not exist (a dangling link).
    fs::create_directory_symlink(targets.Folder, Host("link"));
    fs::create_directories(Host("data/sub"));
    fs::create_directory_symlink(targets.Folder, Host("data/folderlink"));
    fs::create_directory_symlink(targets.Folder / "inner", Host("data/sub/innerlink"));
    fs::create_symlink(targets.File, Host("data/filelink"));
    fs::create_symlink(Host("nowhere"), Host("data/deadlink"));
    const auto before = targets.Content();

    EXPECT_TRUE((Fs.*c.remove)(Win(c.argument)));
    EXPECT_EQ(targets.Content(), before);
    // symlink_status does not follow the link, so a leftover link counts as existing even when its
    // target is gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(Host(c.removed))));
    // Clears both trees so the next case can create the same links again.
    fs::remove_all(Host("link"));
    fs::remove_all(Host("data"));
  }
}

TEST_F(OFileSystemTest, CreatePathMakesEveryLevel) {
  const std::string root = Machine.ProgramWinPath();
  // The doubled backslash gives an empty level, which is passed over, and a trailing backslash is
  // accepted.
  EXPECT_TRUE(Fs.CreatePath(root + "A\\B C\\\\D\\", nullptr));
  EXPECT_TRUE(fs::is_directory(Host("A/B C/D")));
  // Again, with everything there already, and one level further.
  EXPECT_TRUE(Fs.CreatePath(root + "A\\B C\\D\\E", nullptr));
  EXPECT_TRUE(fs::is_directory(Host("A/B C/D/E")));
  // Calling it again when every level already exists still reports true.
  EXPECT_TRUE(Fs.CreatePath(root + "A\\B C\\D\\E", nullptr));
}

TEST_F(OFileSystemTest, CreatePathOnDriveC) {
  // Drive C resolves into the machine's drive_c folder.
  EXPECT_TRUE(Fs.CreatePath("C:\\A\\B C\\D", nullptr));
  EXPECT_TRUE(fs::is_directory(Machine.Machine / "drive_c" / "A" / "B C" / "D"));
}

TEST_F(OFileSystemTest, CreatePathReportsTrueWhenALevelCannotBeMade) {
  WriteHostFile(Host("blocker"), "");
  // A file stands where a level should be made. The call still reports true, while the inner
  // folder is never created.
  EXPECT_TRUE(Fs.CreatePath(Win("blocker\\inner"), nullptr));
  EXPECT_FALSE(fs::exists(Host("blocker/inner")));
}

TEST_F(OFileSystemTest, ClearingAHistoryFolderRecreatesItEmpty) {
  const std::string history = Win("history");
  fs::create_directories(Host("history/old"));
  WriteHostFile(Host("history/data.bin"), "x");
  Fs.Remove(history);
  // Removing the folder and then creating the path again leaves the history folder empty.
  Fs.CreatePath(history, nullptr);
  EXPECT_TRUE(fs::is_directory(Host("history")));
  EXPECT_TRUE(fs::is_empty(Host("history")));
}

}  // namespace
