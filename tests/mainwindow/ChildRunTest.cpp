// Start-ups that end the program, run as the real program in a program folder
// of the test's own: each shows its box, ends with code 0 when the box is
// answered, and writes nothing it should not.
#include "Catalog.h"
#include "History.h"
#include "OFileSystem/OFileSystem.h"
#include "ProgramRun.h"
#include "SettingsFile.h"
#include "support/HistoryTesting.h"
#include "support/qt/MainWindowTesting.h"
#include "support/qt/ProgramFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace fs = std::filesystem;

namespace velmora::test {
namespace {

const char* const kLoadFailure = "Error loading program files. Reinstalling the program can fix this error";
const char* const kUnknown = "Unknown error occurred. Please inform Ostrand about this error";
const char* const kNotNt = "This application must be run only on Windows NT and higher (XP/2000/2003)";

// A language file as UTF-16 units after its byte-order mark, and back.
std::u16string Units(const std::string& bytes) {
  std::u16string units;
  for (size_t i = 2; i + 1 < bytes.size(); i += 2)
    units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
  return units;
}

std::string Bytes(const std::u16string& units) {
  std::string bytes = "\xFF\xFE";
  for (const char16_t unit : units) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

// The language file without the pair of this key.
void RemovePair(const fs::path& file, const std::u16string& key) {
  std::u16string units = Units(ReadHostFile(file));
  const size_t at = units.find(key + u"\r\n");
  ASSERT_NE(at, std::u16string::npos);
  ASSERT_TRUE(at == 0 || units[at - 1] == u'\n');
  const size_t textEnd = units.find(u'\n', at + key.size() + 2);
  units.erase(at, textEnd == std::u16string::npos ? std::u16string::npos : textEnd + 1 - at);
  WriteHostFile(file, Bytes(units));
}

// The language file with another text for this key.
void SetPair(const fs::path& file, const std::u16string& key, const std::u16string& text) {
  std::u16string units = Units(ReadHostFile(file));
  const size_t at = units.find(key + u"\r\n");
  ASSERT_NE(at, std::u16string::npos);
  const size_t textAt = at + key.size() + 2;
  units.replace(textAt, units.find(u"\r\n", textAt) - textAt, text);
  WriteHostFile(file, Bytes(units));
}

// Machine facts with the 9x platform.
void Use9x(const TestMachine& machine) {
  std::ofstream out(machine.Machine / "machine.ini", std::ios::binary | std::ios::trunc);
  out << "platform=9x\nversion=4.10\nbuild=2222\naccount=administrator\nmemory=\n";
}

struct FailedStart {
  std::string Name;
  std::function<void(TestMachine&)> Prepare;
  ExpectedBox Box;
  std::string LogNeedle;  // a text of the error log's one entry; empty: no log
  // What the history folder holds afterwards: a store without events, no
  // folder at all, or exactly what it held before.
  enum { NoEvents, NoFolder, Unchanged } History;
};

void PrintTo(const FailedStart& c, std::ostream* out) { *out << c.Name; }

std::vector<FailedStart> FailedStarts() {
  const ExpectedBox loadFailure{"Velmora Error", kLoadFailure, MB_OK | MB_ICONERROR};
  const ExpectedBox unknown{"Velmora", kUnknown, MB_OK | MB_ICONERROR};
  return {
      {"NotWindowsNt", [](TestMachine& m) { Use9x(m); }, {"Velmora Message", kNotNt, MB_OK}, "", FailedStart::NoEvents},
      // The help windows are made before the texts are asked for, so the
      // missing book of the missing language is logged first.
      {"LanguageFileMissing", [](TestMachine& m) { SetIni(m, "CURRENT LOCALIZATION", "Klingon"); }, loadFailure,
       "Help_Klingon.htm", FailedStart::NoEvents},
      // Refused before any book is read: none named through that name, here
      // the program folder's trap.htm, which is missing, is looked for.
      {"LanguageNameLeavingTheFolder", [](TestMachine& m) { SetIni(m, "CURRENT LOCALIZATION", "x\\..\\..\\trap"); },
       loadFailure, "", FailedStart::NoEvents},
      {"LanguageFileLacksAKey",
       [](TestMachine& m) { RemovePair(m.Program / "localization" / "English.loc", u"MAboutStr"); }, loadFailure, "",
       FailedStart::NoEvents},
      {"LanguageFileWithoutByteOrderMark",
       [](TestMachine& m) {
         const fs::path file = m.Program / "localization" / "English.loc";
         WriteHostFile(file, ReadHostFile(file).substr(2));
       },
       loadFailure, "", FailedStart::NoEvents},
      {"HelpBookWithoutBodyEnd",
       [](TestMachine& m) {
         const fs::path book = m.Program / "help" / "Help_English.htm";
         std::string text = ReadHostFile(book);
         for (const char* tag : {"</body>", "</BODY>", "</Body>"})
           for (size_t at; (at = text.find(tag)) != std::string::npos;) text.erase(at, 7);
         WriteHostFile(book, text);
       },
       loadFailure, "", FailedStart::NoEvents},
      {"HelpBookMissing", [](TestMachine& m) { fs::remove(m.Program / "help" / "Help_English.htm"); }, loadFailure,
       "Help_English.htm", FailedStart::NoEvents},
      {"SettingsFileMissing", [](TestMachine& m) { fs::remove(m.Program / "Velmora.ini"); }, unknown, "Velmora.ini",
       FailedStart::NoEvents},
      {"SettingsFileOfRandomBytes",
       [](TestMachine& m) {
         std::string noise;
         for (int i = 0; i < 4096; ++i) noise += static_cast<char>((i * 7919 + 13) % 251);
         WriteHostFile(m.Program / "Velmora.ini", noise);
       },
       loadFailure, "Help_.htm", FailedStart::NoEvents},
      {"HistoryStoreDamaged",
       [](TestMachine& m) {
         std::vector<HISTORY_EVENT> events;
         InitHistory(&events);
         ApplySettings(OPTIMIZATION_DATA(), HISTORY_KIND_OPTIMIZATION);
         DropOptimizations();
         for (const fs::directory_entry& file : fs::recursive_directory_iterator(m.Program / "history"))
           if (file.is_regular_file()) WriteHostFile(file.path(), std::string(64, '\x5A'));
       },
       unknown, "", FailedStart::Unchanged},
      {"HistoryFolderMissing", [](TestMachine& m) { fs::remove_all(m.Program / "history"); }, unknown, "",
       FailedStart::NoFolder},
  };
}

class FailedStartTest : public ::testing::TestWithParam<FailedStart> {
 protected:
  TestMachine Machine;
};

TEST_P(FailedStartTest, ShowsItsBoxAndEndsWithZero) {
  const FailedStart& c = GetParam();
  InstallProgramFiles(Machine);
  Machine.SetAccount("administrator");
  c.Prepare(Machine);
  const auto historyBefore = FolderContent(Machine.Program / "history");
  const std::string settingsBefore =
      fs::exists(Machine.Program / "Velmora.ini") ? ReadHostFile(Machine.Program / "Velmora.ini") : "";

  XServer server;
  ASSERT_FALSE(server.Display.empty()) << "no X server";
  const ProgramRun run = RunProgram(Machine, &server, &c.Box);

  EXPECT_TRUE(run.BoxSeen) << "no box titled " << c.Box.Caption << "; windows left: " << ::testing::PrintToString(run.WindowsLeft);
  EXPECT_EQ(run.BoxCompared, "same");
  EXPECT_EQ(run.ExitCode, 0);
  if (fs::exists(Machine.Program / "Velmora.ini"))
    EXPECT_EQ(ReadHostFile(Machine.Program / "Velmora.ini"), settingsBefore);
  else
    EXPECT_TRUE(settingsBefore.empty());

  const std::vector<std::string> log = Machine.ErrorLogEntries();
  if (c.LogNeedle.empty()) {
    EXPECT_TRUE(log.empty()) << ::testing::PrintToString(log);
  } else {
    ASSERT_EQ(log.size(), 1u) << ::testing::PrintToString(log);
    EXPECT_NE(log[0].find(c.LogNeedle), std::string::npos) << log[0];
  }

  switch (c.History) {
    case FailedStart::NoEvents: {
      std::vector<HISTORY_EVENT> events;
      InitHistory(&events);
      EXPECT_TRUE(events.empty());
      DropOptimizations();
      break;
    }
    case FailedStart::NoFolder:
      EXPECT_FALSE(fs::exists(Machine.Program / "history"));
      break;
    case FailedStart::Unchanged:
      EXPECT_EQ(FolderContent(Machine.Program / "history"), historyBefore);
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Program, FailedStartTest, ::testing::ValuesIn(FailedStarts()),
                         [](const ::testing::TestParamInfo<FailedStart>& info) { return info.param.Name; });

// Two languages in the program folder: Start, the stored one, and a copy of
// it under the other name, each with its help book. Gives the keys that
// choose the other one from the menu ("" when the menu would not offer the
// two), which is reached from the keyboard: the starting language gives the
// View menu a mnemonic, and the menu offers the languages in the order of the
// folder's listing.
std::string InstallTwoLanguages(TestMachine& machine, const std::string& other) {
  InstallProgramFiles(machine);
  const fs::path folder = machine.Program / "localization";
  const fs::path help = machine.Program / "help";
  fs::rename(folder / "English.loc", folder / "Start.loc");
  fs::remove(folder / "Russian.loc");
  SetPair(folder / "Start.loc", u"MViewStr", u"&View");
  fs::copy_file(folder / "Start.loc", folder / (other + ".loc"));
  for (const std::string& language : {std::string("Start"), other})
    fs::copy_file(help / "Help_English.htm", help / ("Help_" + language + ".htm"));
  SetIni(machine, "CURRENT LOCALIZATION", "Start");
  std::vector<OFileSystem::ifile> files;
  OFileSystem().List(machine.ProgramWinPath() + "localization\\", files, true, 1, "loc");
  if (files.size() != 2) return "";
  return files[0].Name == other + ".loc" ? "alt+v Right Return" : "alt+v Right Down Return";
}

// A switch to a language whose file lacks a key ends the program with the
// load failure, after the name was stored; so the next start ends the same
// way.
TEST(FailedSwitchTest, EndsTheProgramAndTheNextStart) {
  TestMachine machine;
  const std::string choose = InstallTwoLanguages(machine, "Broken");
  ASSERT_FALSE(choose.empty());
  RemovePair(machine.Program / "localization" / "Broken.loc", u"MAboutStr");

  XServer server;
  ASSERT_FALSE(server.Display.empty()) << "no X server";
  const ExpectedBox box{"Velmora Error", kLoadFailure, MB_OK | MB_ICONERROR};
  const ProgramRun switched =
      RunProgram(machine, &server, &box, {}, 30, [&](const std::string& window) { server.Keys(window, choose); });
  EXPECT_TRUE(switched.BoxSeen) << "windows left: " << ::testing::PrintToString(switched.WindowsLeft);
  EXPECT_EQ(switched.BoxCompared, "same");
  EXPECT_EQ(switched.ExitCode, 0);
  EXPECT_EQ(IniValue(machine, "CURRENT LOCALIZATION"), "Broken");

  const ProgramRun next = RunProgram(machine, &server, &box);
  EXPECT_TRUE(next.BoxSeen) << "windows left: " << ::testing::PrintToString(next.WindowsLeft);
  EXPECT_EQ(next.BoxCompared, "same");
  EXPECT_EQ(next.ExitCode, 0);
  EXPECT_EQ(IniValue(machine, "CURRENT LOCALIZATION"), "Broken");
}

// A language the menu offers whose name holds two dots in a row loads like
// any other, and the next start begins in it; each run is then ended from
// its menu (Ctrl+Q). A load that failed would leave its box unanswered and
// the program running.
TEST(DottedLanguageSwitchTest, LoadsAndTheNextStartBeginsInIt) {
  TestMachine machine;
  const std::string choose = InstallTwoLanguages(machine, "Eng..lish");
  ASSERT_FALSE(choose.empty());

  XServer server;
  ASSERT_FALSE(server.Display.empty()) << "no X server";
  const ProgramRun switched = RunProgram(machine, &server, nullptr, {}, 30, [&](const std::string& window) {
    server.Keys(window, choose);
    // The name is stored before the language is loaded; the exit is taken
    // once the load is done.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (IniValue(machine, "CURRENT LOCALIZATION") != "Eng..lish" && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    server.Keys(window, "ctrl+q");
  });
  EXPECT_EQ(switched.ExitCode, 0) << "windows left: " << ::testing::PrintToString(switched.WindowsLeft);
  EXPECT_EQ(IniValue(machine, "CURRENT LOCALIZATION"), "Eng..lish");

  const ProgramRun next = RunProgram(machine, &server, nullptr, {}, 30,
                                     [&](const std::string& window) { server.Keys(window, "ctrl+q"); });
  EXPECT_EQ(next.ExitCode, 0) << "windows left: " << ::testing::PrintToString(next.WindowsLeft);
  EXPECT_EQ(IniValue(machine, "CURRENT LOCALIZATION"), "Eng..lish");
  EXPECT_TRUE(machine.ErrorLogEntries().empty()) << ::testing::PrintToString(machine.ErrorLogEntries());
}

// With a main window of this session open, a second copy ends at once.
using SecondCopyTest = MainWindowTest;

TEST_F(SecondCopyTest, EndsWithZeroWritingNothing) {
  const fs::path second = Machine.Root / "second";
  fs::create_directories(second / "history");
  fs::copy_file(Machine.Program / "Velmora.ini", second / "Velmora.ini");
  for (const char* folder : {"localization", "help"}) fs::copy(Machine.Program / folder, second / folder, fs::copy_options::recursive);
  const auto before = FolderContent(second);

  const ProgramRun run = RunProgram(Machine, nullptr, nullptr, second);
  EXPECT_EQ(run.ExitCode, 0);
  fs::remove(second / "Velmora");
  EXPECT_EQ(FolderContent(second), before);
  EXPECT_TRUE(Window->isVisible());
}

}  // namespace
}  // namespace velmora::test
