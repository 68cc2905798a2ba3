/*
 * Tests the error log. AppendErrorLog adds an entry to a file in the program folder: a
 * 24-character local date line, then "<source> line <n>: <message>", with every line ended by CRLF
 * and an empty line after the entry. SetLastErrorText keeps only the latest such entry in
 * LastErrorText, with bare newlines. Most tests make a TestMachine and read its program folder
 * back on the host with ReadHostFile. The date line is checked against a time worked out
 * separately for each zone. A log that cannot be opened must throw an int and leave the disk as it
 * was. Entries from two threads, or from two processes at once, must each come out whole.
 */
#include "ErrorLog/ErrorLog.h"

#include "support/TestMachine.h"
#include "support/TimeZone.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <latch>
#include <regex>
#include <set>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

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
  // The two entries must follow each other with nothing else around them. Each backslash of the
  // source is doubled in the pattern. The date lines are caught as any 24 characters and checked
  // on their own.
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
  // Adding the offset and then reading the result as universal time gives the local fields without
  // touching the process's zone; moment 0 with offset 3600 gives "Thu Jan 01 01:00:00 1970".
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
    // The entry's second may fall on either side of a clock tick, so its line may match the time
    // just before the call or just after it.
    const std::time_t before = std::time(nullptr);
    // SetLastErrorText takes message, source and line, in a different order from AppendErrorLog.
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
  // The failed append must not create the missing folder.
  EXPECT_FALSE(std::filesystem::exists(machine.Program / "missing folder"));
}

TEST(ErrorLog, ReadOnlyLogIsLeftAsItWas) {
  TestMachine machine;
  velmora::test::WriteHostFile(machine.Program / "errorlog.txt", "old");
  // Without the owner's write bit the log cannot be opened for appending, so the append must
  // throw.
  std::filesystem::permissions(machine.Program / "errorlog.txt", std::filesystem::perms::owner_read |
                                                                   std::filesystem::perms::group_read);
  EXPECT_THROW(AppendErrorLog(ProgramFolder + "errorlog.txt", "source", 1, "message"), int);
  EXPECT_EQ(ReadHostFile(machine.Program / "errorlog.txt"), "old");
}

// Entries of two writers appended at once: each writer's message is lines of
// its own letter, long enough that an entry written in pieces has the other
// writer's pieces between them.
constexpr int kWriterEntries = 100;

const char* WriterSource(char letter) { return letter == 'A' ? "writer A" : "writer B"; }

std::string WriterMessage(char letter, int number) {
  // 400 lines of 99 letters and a newline, then the number: 40,001 or 40,002 characters.
  const std::string line = std::string(99, letter) + "\n";
  std::string message;
  for (int i = 0; i < 400; ++i) message += line;
  return message + std::to_string(number);
}

void AppendWriterEntries(char letter) {
  // The entry number also serves as the line number, so BrokenEntries can rebuild each entry from
  // its head.
  for (int number = 0; number < kWriterEntries; ++number)
    AppendErrorLog(ProgramFolder + "errorlog.txt", WriterSource(letter), static_cast<unsigned long>(number),
                   WriterMessage(letter, number));
}

// The text as a text-mode stream stores it.
std::string InTextMode(const std::string& text) {
  std::string stored;
  for (char c : text) stored += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return stored;
}

// What is wrong with the log that writers A and B appended to, each its
// kWriterEntries entries: every entry must be a date line and then exactly
// what one writer appended, and every entry of each must be there once.
std::string BrokenEntries(const std::string& log) {
  std::set<std::string> seen;
  size_t at = 0;
  while (at < log.size()) {
    const std::string where = " at byte " + std::to_string(at);
    // Each entry starts with 24 date characters and CRLF, 26 bytes in all.
    if (!std::regex_match(log.substr(at, 24), kDateLine) || log.compare(at + 24, 2, "\r\n") != 0)
      return "no date line" + where;
    at += 26;
    // The 14 characters "writer X line " name the writer, whose letter sits at index 7; atoi then
    // reads the digits up to the colon.
    const std::string head = log.substr(at, 14);
    if (head != "writer A line " && head != "writer B line ") return "no writer" + where;
    const char letter = log[at + 7];
    const int number = std::atoi(log.c_str() + at + 14);
    // This is the expected entry in full. Writer A's entry 5 has 17 head characters, 400 lines of
    // 101 bytes after CRLF conversion, the digit and two CRLFs: 40,422 bytes.
    const std::string entry = InTextMode(std::string(WriterSource(letter)) + " line " + std::to_string(number) +
                                         ": " + WriterMessage(letter, number) + "\n\n");
    if (log.compare(at, entry.size(), entry) != 0) return "entry " + head + std::to_string(number) + " broken" + where;
    if (!seen.insert(head + std::to_string(number)).second) return "entry " + head + std::to_string(number) + " twice";
    at += entry.size();
  }
  // Once the whole log parses, each writer's 100 entries must all be there.
  if (seen.size() != 2 * kWriterEntries) return std::to_string(seen.size()) + " entries";
  return {};
}

TEST(ErrorLog, EntriesAppendedByTwoThreadsAtOnceStayWhole) {
  TestMachine machine;
  // The latch holds both threads until each has arrived, so their appends overlap.
  std::latch start(2);
  std::string failed;
  const auto writer = [&](char letter) {
    start.arrive_and_wait();
    try {
      AppendWriterEntries(letter);
    } catch (int code) {
      failed = "writer " + std::string(1, letter) + " got " + std::to_string(code);
    }
  };
  {
    // The jthreads join at the end of this block, before the log is read.
    const std::jthread a(writer, 'A');
    const std::jthread b(writer, 'B');
  }
  ASSERT_EQ(failed, "");
  EXPECT_EQ(BrokenEntries(ReadHostFile(machine.Program / "errorlog.txt")), "");
}

// Programs that share the program folder share its log.
TEST(ErrorLog, EntriesAppendedByTwoProgramsAtOnceStayWhole) {
  TestMachine machine;
  int ready[2];
  int go[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go), 0);
  const pid_t other = ::fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    ::close(ready[0]);
    ::close(go[1]);
    char byte = 0;
    // The child signals that it is ready, then blocks until read returns 0. That happens only when
    // every write end of go is closed, which is why the child closed its own copy first.
    const bool started = ::write(ready[1], "r", 1) == 1 && ::read(go[0], &byte, 1) == 0;
    // _exit skips exit handlers and gtest teardown in the forked copy; status 2 means an append
    // threw, and 3 that the gate failed.
    try {
      if (started) AppendWriterEntries('B');
    } catch (...) {
      ::_exit(2);
    }
    ::_exit(started ? 0 : 3);
  }
  ::close(ready[1]);
  ::close(go[0]);
  char byte = 0;
  // Closing go's write end right after the ready byte releases the child as the parent starts its
  // own appends.
  const bool otherReady = ::read(ready[0], &byte, 1) == 1;
  ::close(ready[0]);
  ::close(go[1]);  // both start now
  AppendWriterEntries('A');
  int status = 0;
  ASSERT_EQ(::waitpid(other, &status, 0), other);
  ASSERT_TRUE(otherReady);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(BrokenEntries(ReadHostFile(machine.Program / "errorlog.txt")), "");
}

TEST(LastErrorText, HoldsOnlyTheLatestEntryWithOneNewline) {
  SetLastErrorText("first", "secondary\\XFileSystem\\XFileSystem", 380);
  SetLastErrorText("second", "secondary\\XFileSystem\\XFileSystem", 392);
  // 24 date characters and one newline, then the latest entry alone; nothing of the first entry
  // remains.
  ASSERT_EQ(LastErrorText.size(), 25u + std::string("secondary\\XFileSystem\\XFileSystem line 392: second\n").size());
  EXPECT_TRUE(std::regex_match(LastErrorText.substr(0, 24), kDateLine));
  // In memory the entry ends with a bare newline, not CRLF, and no empty line follows it.
  EXPECT_EQ(LastErrorText.substr(24), "\nsecondary\\XFileSystem\\XFileSystem line 392: second\n");
}

TEST(ProgramFolder, IsTheFolderPartOfTheProgramPath) {
  struct Case {
    const char *Path, *Folder;
  } cases[] = {{"Z:\\opt\\velmora\\Velmora.exe", "Z:\\opt\\velmora\\"},
               {"C:Velmora.exe", "C:"},
               {"Velmora.exe", ""},
               {"Z:\\Velmora", "Z:\\"}};
  // The folder is everything up to and including the last backslash, or the drive colon when there
  // is no backslash; a bare name gives an empty folder.
  for (const Case& c : cases) EXPECT_EQ(ProgramFolderOf(c.Path), c.Folder) << c.Path;
  // This test makes no TestMachine, and ProgramFolder is expected to read "./".
  EXPECT_EQ(ProgramFolder, "./");
}

}  // namespace
