/*
 * Tests the Windows file calls (searches, CreateDirectoryA, RemoveDirectoryA, DeleteFileA,
 * MoveFileExA and GetFileAttributesA) on a TestMachine whose program folder is a host folder. Each
 * test builds entries on the host with std::filesystem and calls the API through Windows paths. It
 * then checks the results, the last-error codes and the host folder afterwards. Names match
 * without regard to case, and patterns follow Windows wildcard rules. Host permissions and
 * symbolic links show up as Windows attributes, and failed calls must leave the disk unchanged.
 */
#include "support/TestMachine.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using velmora::test::ReadHostFile;
using velmora::test::TestMachine;
using velmora::test::WriteHostFile;

// Win and Host name the same entry two ways: as the Windows path the API takes, and as the host
// path used to set up and check.
class Folders : public ::testing::Test {
 protected:
  // The Windows path of a name in the program folder.
  std::string Win(const std::string& name) const { return Machine.ProgramWinPath() + name; }
  fs::path Host(const std::string& name) const { return Machine.Program / name; }

  // Every name a search delivers, in order; empty with the error kept when it
  // cannot start.
  std::vector<std::string> Names(const std::string& pattern, DWORD* error = nullptr) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    // A search that cannot start gives INVALID_HANDLE_VALUE and no entry; the GetLastError code is
    // stored before any other call can change it.
    HANDLE search = FindFirstFileA(pattern.c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) {
      if (error != nullptr) *error = GetLastError();
      return names;
    }
    // The first entry comes with FindFirstFileA, so the loop takes it before asking for more.
    do names.push_back(data.cFileName);
    while (FindNextFileA(search, &data));
    // A search must end only because it ran out of entries, and its handle must close.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(search));
    return names;
  }

  TestMachine Machine;
};

using NameList = std::vector<std::string>;

TEST_F(Folders, SearchDeliversDotsFirstThenEveryEntry) {
  fs::create_directory(Host("sub"));
  WriteHostFile(Host("b.txt"), "12345");
  WriteHostFile(Host("README"), "");
  WriteHostFile(Host("a.b.loc"), "");
  // The expected order after the dots ignores case, so README comes after b.txt although byte
  // order would put it first. "*" and "*.*" both also match names without a dot.
  EXPECT_EQ(Names(Win("*.*")), (NameList{".", "..", "a.b.loc", "b.txt", "README", "sub"}));
  EXPECT_EQ(Names(Win("*")), (NameList{".", "..", "a.b.loc", "b.txt", "README", "sub"}));
}

TEST_F(Folders, PatternsFollowWindowsRules) {
  // de.loc and DE.LOC are two files on the host, and a search delivers both.
  for (const char* name : {"de.loc", "DE.LOC", "de.loc.bak", "readme", "a.b.loc", "x1.txt", "x22.txt"})
    WriteHostFile(Host(name), "");
  // "*.loc" matches on the last extension only (a.b.loc), "x?" wants exactly one character, "*."
  // matches names with no extension including the dots, and "README" finds readme.
  const struct {
    const char* pattern;
    NameList expected;
  } cases[] = {
      {"*.loc", {"a.b.loc", "de.loc", "DE.LOC"}},
      {"de.*", {"de.loc", "DE.LOC", "de.loc.bak"}},
      {"x?.txt", {"x1.txt"}},
      {"x*.txt", {"x1.txt", "x22.txt"}},
      {"*.", {".", "..", "readme"}},
      {"README", {"readme"}},
      {"*.bak", {"de.loc.bak"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> got = Names(Win(c.pattern));
    std::vector<std::string> want = c.expected;
    // Names that differ only in case may come in either order.
    auto folded = [](std::vector<std::string> v) {
      for (auto& s : v)
        for (auto& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      std::sort(v.begin(), v.end());
      return v;
    };
    EXPECT_EQ(folded(got), folded(want)) << c.pattern;
  }
}

TEST_F(Folders, EntryDataCarriesAttributesSizeAndName) {
  fs::create_directory(Host("sub"));
  // 70000 bytes fit in nFileSizeLow, so nFileSizeHigh stays 0.
  WriteHostFile(Host("data.bin"), std::string(70000, 'x'));
  WriteHostFile(Host("locked.txt"), "");
  // Without the owner's write bit the file reports FILE_ATTRIBUTE_READONLY; it is looked up below
  // as LOCKED.TXT, in a different case from the one it was made with.
  fs::permissions(Host("locked.txt"), fs::perms::owner_read);
  // Links show as links, whatever they lead to; a link to a folder is also a folder.
  fs::create_directory_symlink(Host("sub"), Host("folderlink"));
  fs::create_symlink(Host("locked.txt"), Host("filelink"));
  fs::create_symlink(Host("nowhere"), Host("deadlink"));
  const struct {
    const char* name;
    DWORD attributes;
    DWORD size;
  } cases[] = {
      {"sub", FILE_ATTRIBUTE_DIRECTORY, 0},
      {"data.bin", FILE_ATTRIBUTE_NORMAL, 70000},
      {"LOCKED.TXT", FILE_ATTRIBUTE_READONLY, 0},
      {"folderlink", FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY, 0},
      {"filelink", FILE_ATTRIBUTE_REPARSE_POINT, 0},
      {"deadlink", FILE_ATTRIBUTE_REPARSE_POINT, 0},
  };
  for (const auto& c : cases) {
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(Win(c.name).c_str(), &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE) << c.name;
    EXPECT_EQ(data.dwFileAttributes, c.attributes) << c.name;
    EXPECT_EQ(data.nFileSizeLow, c.size) << c.name;
    EXPECT_EQ(data.nFileSizeHigh, 0u);
    // A real write time must be set, and no short name is given.
    EXPECT_NE(data.ftLastWriteTime.dwHighDateTime, 0u);
    EXPECT_EQ(data.cAlternateFileName[0], 0);
    // A name without wildcards matches one entry only, and GetFileAttributesA must agree with what
    // the search reported.
    EXPECT_FALSE(FindNextFileA(search, &data));
    FindClose(search);
    EXPECT_EQ(GetFileAttributesA(Win(c.name).c_str()), c.attributes) << c.name;
  }
}

TEST_F(Folders, CyrillicNamesComeBackInTheAnsiCodePage) {
  const std::string name = "Язык.loc";
  fs::create_directory(Host("lang"));
  // The host name is made from UTF-8, and the lowercase Cyrillic pattern below must find the file
  // too.
  WriteHostFile(Machine.Program / "lang" / fs::path(u8"Язык.loc"), "");
  const std::string lower = "язык.LOC";
  EXPECT_EQ(Names(Win("lang\\*.loc")), (NameList{name}));
  EXPECT_EQ(Names(Win("lang\\" + lower)), (NameList{name}));
}

TEST_F(Folders, DriveRootHasNoDotEntries) {
  // drive_c under the machine folder is drive C:.
  fs::create_directories(Machine.Machine / "drive_c" / "Data");
  std::vector<std::string> names = Names("C:\\*.*");
  ASSERT_FALSE(names.empty());
  EXPECT_NE(names[0], ".");
  EXPECT_NE(std::find(names.begin(), names.end(), "Data"), names.end());
}

TEST_F(Folders, SearchFailuresSetTheirCodes) {
  WriteHostFile(Host("file.txt"), "");
  // A missing folder and a file used as a folder both give ERROR_PATH_NOT_FOUND; a folder that
  // exists but holds no match gives ERROR_FILE_NOT_FOUND.
  const struct {
    std::string pattern;
    DWORD error;
  } cases[] = {
      {Win("missing\\*.*"), ERROR_PATH_NOT_FOUND},
      {Win("file.txt\\*.*"), ERROR_PATH_NOT_FOUND},
      {Win("*.none"), ERROR_FILE_NOT_FOUND},
      {Win("nothing"), ERROR_FILE_NOT_FOUND},
  };
  for (const auto& c : cases) {
    DWORD error = 0;
    EXPECT_TRUE(Names(c.pattern, &error).empty()) << c.pattern;
    EXPECT_EQ(error, c.error) << c.pattern;
  }
  WIN32_FIND_DATAA data;
  int unknown = 0;
  // A pointer that no search returned must be refused by both FindNextFileA and FindClose.
  EXPECT_FALSE(FindNextFileA(&unknown, &data));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(FindClose(&unknown));
}

TEST_F(Folders, SearchSurvivesDeletingWhatItDelivers) {
  for (const char* name : {"a", "b", "c"}) WriteHostFile(Host(name), "");
  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileA(Win("?").c_str(), &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  std::vector<std::string> names;
  do {
    // Dot entries are skipped if they are delivered; continue still goes on to FindNextFileA.
    if (data.cFileName[0] == '.') continue;
    names.push_back(data.cFileName);
    // Each delivered file is deleted before the next one is asked for, and the search must still
    // deliver the rest.
    EXPECT_TRUE(DeleteFileA(Win(data.cFileName).c_str()));
  } while (FindNextFileA(search, &data));
  FindClose(search);
  EXPECT_EQ(names, (NameList{"a", "b", "c"}));
  EXPECT_TRUE(fs::is_empty(Machine.Program));
}

TEST_F(Folders, CreateDirectoryReportsExistingAndMissingParent) {
  EXPECT_TRUE(CreateDirectoryA(Win("new").c_str(), nullptr));
  EXPECT_TRUE(fs::is_directory(Host("new")));
  // A trailing backslash is accepted.
  EXPECT_TRUE(CreateDirectoryA(Win("new\\inner\\").c_str(), nullptr));
  EXPECT_TRUE(fs::is_directory(Host("new/inner")));

  WriteHostFile(Host("file"), "");
  // An existing folder in any case, or a file of that name, gives ERROR_ALREADY_EXISTS; a missing
  // parent or an empty path gives ERROR_PATH_NOT_FOUND.
  const struct {
    std::string path;
    DWORD error;
  } cases[] = {
      {Win("new"), ERROR_ALREADY_EXISTS},
      {Win("NEW"), ERROR_ALREADY_EXISTS},
      {Win("file"), ERROR_ALREADY_EXISTS},
      {Win("missing\\inner"), ERROR_PATH_NOT_FOUND},
      {"", ERROR_PATH_NOT_FOUND},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(CreateDirectoryA(c.path.c_str(), nullptr)) << c.path;
    EXPECT_EQ(GetLastError(), c.error) << c.path;
  }
}

TEST_F(Folders, RemoveDirectoryTakesOnlyAnEmptyFolder) {
  fs::create_directories(Host("full/inner"));
  fs::create_directory(Host("empty"));
  WriteHostFile(Host("file"), "");
  // A folder with contents gives ERROR_DIR_NOT_EMPTY and a file gives ERROR_DIRECTORY. A missing
  // last part gives ERROR_FILE_NOT_FOUND, and a missing parent gives ERROR_PATH_NOT_FOUND.
  const struct {
    std::string path;
    DWORD error;
  } cases[] = {
      {Win("full"), ERROR_DIR_NOT_EMPTY},
      {Win("missing"), ERROR_FILE_NOT_FOUND},
      {Win("missing\\inner"), ERROR_PATH_NOT_FOUND},
      {Win("file"), ERROR_DIRECTORY},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(RemoveDirectoryA(c.path.c_str())) << c.path;
    EXPECT_EQ(GetLastError(), c.error) << c.path;
  }
  EXPECT_TRUE(fs::exists(Host("full/inner")));
  // Case and a trailing backslash make no difference.
  EXPECT_TRUE(RemoveDirectoryA(Win("EMPTY\\").c_str()));
  EXPECT_FALSE(fs::exists(Host("empty")));
}

TEST_F(Folders, RemoveDirectoryOfALinkLeavesItsTarget) {
  fs::create_directory(Host("target"));
  WriteHostFile(Host("target/kept"), "");
  fs::create_directory_symlink(Host("target"), Host("link"));
  // Removing the link as a folder deletes only the link; symlink_status looks at the link itself,
  // not at its target.
  EXPECT_TRUE(RemoveDirectoryA(Win("link").c_str()));
  EXPECT_FALSE(fs::exists(fs::symlink_status(Host("link"))));
  EXPECT_TRUE(fs::exists(Host("target/kept")));
}

TEST_F(Folders, DeleteFileRefusesFoldersAndReadOnlyEntries) {
  WriteHostFile(Host("plain"), "");
  EXPECT_TRUE(DeleteFileA(Win("PLAIN").c_str()));
  EXPECT_FALSE(fs::exists(Host("plain")));

  fs::create_directory(Host("folder"));
  WriteHostFile(Host("readonly"), "");
  fs::permissions(Host("readonly"), fs::perms::owner_read);
  fs::create_directory(Host("closed"));
  WriteHostFile(Host("closed/inside"), "");
  // With read and search rights but no write, entries inside stay readable, but nothing in the
  // folder can be deleted or created.
  fs::permissions(Host("closed"), fs::perms::owner_read | fs::perms::owner_exec);
  // Folders, read-only files and entries of a folder without write rights all give
  // ERROR_ACCESS_DENIED.
  const struct {
    std::string path;
    DWORD error;
  } cases[] = {
      {Win("folder"), ERROR_ACCESS_DENIED},
      {Win("readonly"), ERROR_ACCESS_DENIED},
      {Win("closed\\inside"), ERROR_ACCESS_DENIED},
      {Win("missing"), ERROR_FILE_NOT_FOUND},
      {Win("missing\\file"), ERROR_PATH_NOT_FOUND},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(DeleteFileA(c.path.c_str())) << c.path;
    EXPECT_EQ(GetLastError(), c.error) << c.path;
  }
  EXPECT_TRUE(fs::exists(Host("readonly")));
  EXPECT_TRUE(fs::exists(Host("closed/inside")));
  EXPECT_FALSE(CreateDirectoryA(Win("closed\\new").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST_F(Folders, MoveFileReplacesOnlyWhatItMay) {
  WriteHostFile(Host("from"), "new");
  // The case of the source makes no difference, and a move to a free name works with only
  // MOVEFILE_WRITE_THROUGH.
  ASSERT_TRUE(MoveFileExA(Win("FROM").c_str(), Win("to").c_str(), MOVEFILE_WRITE_THROUGH));
  EXPECT_FALSE(fs::exists(Host("from")));
  EXPECT_EQ(ReadHostFile(Host("to")), "new");

  WriteHostFile(Host("from"), "newer");
  ASSERT_TRUE(MoveFileExA(Win("from").c_str(), Win("to").c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(ReadHostFile(Host("to")), "newer");

  WriteHostFile(Host("from"), "source");
  WriteHostFile(Host("readonly"), "kept");
  fs::permissions(Host("readonly"), fs::perms::owner_read);
  fs::create_directory(Host("folder"));
  fs::create_directory(Host("closed"));
  fs::permissions(Host("closed"), fs::perms::owner_read | fs::perms::owner_exec);
  const DWORD replace = MOVEFILE_REPLACE_EXISTING;
  // Without the replace flag an existing target is refused. With it, a read-only file, a folder,
  // or a place in a folder without write rights is still refused.
  const struct {
    std::string from;
    std::string to;
    DWORD flags;
    DWORD error;
  } cases[] = {
      {Win("from"), Win("to"), 0, ERROR_ALREADY_EXISTS},
      {Win("from"), Win("readonly"), replace, ERROR_ACCESS_DENIED},
      {Win("from"), Win("folder"), replace, ERROR_ACCESS_DENIED},
      {Win("from"), Win("closed\\new"), replace, ERROR_ACCESS_DENIED},
      {Win("from"), Win("missing\\new"), replace, ERROR_PATH_NOT_FOUND},
      {Win("missing"), Win("new"), replace, ERROR_FILE_NOT_FOUND},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(MoveFileExA(c.from.c_str(), c.to.c_str(), c.flags)) << c.to;
    EXPECT_EQ(GetLastError(), c.error) << c.to;
  }
  // None of the failed moves touched either file or the folder.
  EXPECT_EQ(ReadHostFile(Host("from")), "source");
  EXPECT_EQ(ReadHostFile(Host("to")), "newer");
  EXPECT_EQ(ReadHostFile(Host("readonly")), "kept");
  EXPECT_TRUE(fs::is_directory(Host("folder")));
  fs::permissions(Host("closed"), fs::perms::owner_all);
}

TEST_F(Folders, GetFileAttributesOfMissingPaths) {
  for (const std::string& path : {Win("missing"), Win("missing\\deeper")}) {
    EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES) << path;
  }
  // Only the second call's code is checked: a missing parent gives ERROR_PATH_NOT_FOUND.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  // The program folder itself reports only FILE_ATTRIBUTE_DIRECTORY.
  EXPECT_EQ(GetFileAttributesA(Machine.ProgramWinPath().c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
}

}  // namespace
