#include "ErrorLog/ErrorLog.h"

#include "support/TestMachine.h"
#include "support/TimeZone.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <regex>
#include <string>

namespace {

using velmora::test::ReadHostFile;
using velmora::test::TestMachine;
using velmora::test::TimeZone;

// The 24-character date line: weekday, month, zero-padded day, time, year.
const std::regex kDateLine("(Sun|Mon|Tue|Wed|Thu|Fri|Sat) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                           "(0[1-9]|[12][0-9]|3[01]) [0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]{4}");

TEST(ErrorLog, AppendsEntriesEachWithItsDateLineAndAnEmptyLine) {
  TestMachine machine;
  const std::string log = ProgramFolder + "errorlog.txt";
  AppendErrorLog(log, "secondary\\RegProcessor\\RegProcessor", 175, "first");
  AppendErrorLog(log, "secondary\\SIniFile\\SIniFile", 93, "second");

  const std::string text = ReadHostFile(machine.Program / "errorlog.txt");
  const std::regex entry(
      "(.{24})\r\nsecondary\\\\RegProcessor\\\\RegProcessor line 175: first\r\n\r\n"
      "(.{24})\r\nsecondary\\\\SIniFile\\\\SIniFile line 93: second\r\n\r\n");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(text, match, entry)) << text;
  EXPECT_TRUE(std::regex_match(match[1].str(), kDateLine)) << match[1];
  EXPECT_TRUE(std::regex_match(match[2].str(), kDateLine)) << match[2];
}

// The date line of a moment, worked out from universal time and the zone's
// offset east of Greenwich.
std::string DateLineAt(std::time_t moment, long offsetSeconds) {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t shifted = moment + offsetSeconds;
  std::tm utc{};
  gmtime_r(&shifted, &utc);
  char line[32];
  std::snprintf(line, sizeof line, "%s %s %02d %02d:%02d:%02d %4d", kDays[utc.tm_wday], kMonths[utc.tm_mon],
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, utc.tm_year + 1900);
  return line;
}

TEST(ErrorLog, DateLineIsTheLocalTimeOfTheEntry) {
  TestMachine machine;
  for (const velmora::test::ZoneCase& zone : velmora::test::kZoneCases) {
    TimeZone timeZone(zone.Name);
    const std::time_t before = std::time(nullptr);
    SetLastErrorText("message", "source", 7);
    const std::time_t after = std::time(nullptr);
    const std::string line = LastErrorText.substr(0, 24);
    EXPECT_TRUE(line == DateLineAt(before, zone.Offset) || line == DateLineAt(after, zone.Offset))
        << zone.Name << ": " << line << " is not " << DateLineAt(before, zone.Offset);
  }
}

TEST(ErrorLog, UnopenableLogThrowsTenAndWritesNothing) {
  TestMachine machine;
  const std::string log = ProgramFolder + "missing folder\\errorlog.txt";
  try {
    AppendErrorLog(log, "source", 1, "message");
    FAIL() << "no failure";
  } catch (int code) {
    EXPECT_EQ(code, 10);
  }
  EXPECT_FALSE(std::filesystem::exists(machine.Program / "missing folder"));
}

TEST(ErrorLog, ReadOnlyLogIsLeftAsItWas) {
  TestMachine machine;
  velmora::test::WriteHostFile(machine.Program / "errorlog.txt", "old");
  std::filesystem::permissions(machine.Program / "errorlog.txt", std::filesystem::perms::owner_read |
                                                                   std::filesystem::perms::group_read);
  EXPECT_THROW(AppendErrorLog(ProgramFolder + "errorlog.txt", "source", 1, "message"), int);
  EXPECT_EQ(ReadHostFile(machine.Program / "errorlog.txt"), "old");
}

TEST(LastErrorText, HoldsOnlyTheLatestEntryWithOneNewline) {
  SetLastErrorText("first", "secondary\\XFileSystem\\XFileSystem", 380);
  SetLastErrorText("second", "secondary\\XFileSystem\\XFileSystem", 392);
  ASSERT_EQ(LastErrorText.size(), 25u + std::string("secondary\\XFileSystem\\XFileSystem line 392: second\n").size());
  EXPECT_TRUE(std::regex_match(LastErrorText.substr(0, 24), kDateLine));
  EXPECT_EQ(LastErrorText.substr(24), "\nsecondary\\XFileSystem\\XFileSystem line 392: second\n");
}

TEST(ProgramFolder, IsTheFolderPartOfTheProgramPath) {
  struct Case {
    const char *Path, *Folder;
  } cases[] = {{"Z:\\opt\\velmora\\Velmora.exe", "Z:\\opt\\velmora\\"},
               {"C:Velmora.exe", "C:"},
               {"Velmora.exe", ""},
               {"Z:\\Velmora", "Z:\\"}};
  for (const Case& c : cases) EXPECT_EQ(ProgramFolderOf(c.Path), c.Folder) << c.Path;
  EXPECT_EQ(ProgramFolder, "./");
}

}  // namespace
