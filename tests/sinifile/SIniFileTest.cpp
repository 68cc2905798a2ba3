/*
 * Tests SIniFileClass against settings files written into a fresh TestMachine's program folder.
 * Reading takes the non-comment lines alternately as a key and its value, and stores each line
 * starting with ';' as a comment tagged with the count of key and value lines read before it. Save
 * writes the trimmed lines back with CR LF. Further cases cover case-sensitive lookup, clamped
 * integer parsing, changing only keys that exist, the error-log text and the int codes thrown on a
 * missing file or key, and saves that fail without touching the old file.
 */
#include "SIniFile/SIniFile.h"

#include "ErrorLog/ErrorLog.h"
#include "support/FileSizeLimit.h"
#include "support/TestMachine.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

using velmora::test::FileSizeLimit;
using velmora::test::ReadHostFile;
using velmora::test::TestMachine;
using velmora::test::WriteHostFile;

using Pairs = std::vector<std::pair<std::string, std::string>>;
using Comments = std::vector<std::pair<int32_t, std::string>>;

// Flattens Values into key/value pairs in stored order, so a whole parse is checked with one
// EXPECT_EQ.
Pairs PairsOf(const SIniFileClass& ini) {
  Pairs pairs;
  for (const auto& v : ini.Values) pairs.emplace_back(v.Key, v.Value);
  return pairs;
}

// Flattens Comments into position/text pairs in stored order.
Comments CommentsOf(const SIniFileClass& ini) {
  Comments comments;
  for (const auto& c : ini.Comments) comments.emplace_back(c.Position, c.Text);
  return comments;
}

// A log entry without its 24-character date line and the line end after it.
std::string AfterDateLine(const std::string& entry) {
  // A misplaced line end is reported here, but substr still cuts at 26, so the caller's comparison
  // fails as well.
  EXPECT_EQ(entry.find("\r\n"), 24u);
  return entry.substr(26);
}

// Returns the int that body throws, or -1 when it returns normally; other exception types pass
// through. The capture-less lambdas below convert to this function pointer.
int ThrownCode(void (*body)(const std::string&), const std::string& argument) {
  try {
    body(argument);
  } catch (int code) {
    return code;
  }
  return -1;
}

// Each test builds its own TestMachine, so files and log entries never carry over between tests.
class SIniFile : public ::testing::Test {
 protected:
  // The Windows path of a settings file in the program folder holding bytes.
  std::string Fixture(const std::string& bytes, const char* name = "Velmora.ini") {
    WriteHostFile(Machine.Program / name, bytes);
    return Machine.ProgramWinPath() + name;
  }
  // Host bytes exactly as Save left them, line ends included.
  std::string Saved(const char* name = "Velmora.ini") const { return ReadHostFile(Machine.Program / name); }
  TestMachine Machine;
};

TEST_F(SIniFile, ReadsPairsAndCommentsAndSavesTrimmedLinesWithCrLf) {
  const std::string path = Fixture("; settings\nWidth\n  640  \n; geometry\nHeight\n;h\n480\n");
  SIniFileClass ini(path);
  EXPECT_EQ(PairsOf(ini), (Pairs{{"Width", "640"}, {"Height", "480"}}));
  // "; geometry" follows Width and 640, so its position is 2; ";h" falls between Height and 480,
  // so its position is 3.
  EXPECT_EQ(CommentsOf(ini), (Comments{{0, "; settings"}, {2, "; geometry"}, {3, ";h"}}));
  EXPECT_EQ(ini.FileName, path);
  ini.Save();
  EXPECT_EQ(Saved(), "; settings\r\nWidth\r\n640\r\n; geometry\r\nHeight\r\n;h\r\n480\r\n");
}

TEST_F(SIniFile, ParsesLinesAsKeysValuesAndComments) {
  struct Case {
    const char* Name;
    std::string Text;
    Pairs ExpectedPairs;
    Comments ExpectedComments;
    std::string SavedText;
  };
  // A blank line is dropped where a key is expected but kept as an empty value where a value is
  // expected. A key with no value line gets "" and is saved with an empty line after it, so
  // "A\n1\nLast" ends in "Last\r\n\r\n".
  const std::vector<Case> cases = {
      {"comment after the last value", "a\n1\n;end\n", {{"a", "1"}}, {{2, ";end"}}, "a\r\n1\r\n;end\r\n"},
      {"comments before and inside pairs", ";top\na\n;in a\n;in a too\n1\n;before b\nb\n2\n",
       {{"a", "1"}, {"b", "2"}}, {{0, ";top"}, {1, ";in a"}, {1, ";in a too"}, {2, ";before b"}},
       ";top\r\na\r\n;in a\r\n;in a too\r\n1\r\n;before b\r\nb\r\n2\r\n"},
      {"empty value line", "Key\n\nNext\nv\n", {{"Key", ""}, {"Next", "v"}}, {}, "Key\r\n\r\nNext\r\nv\r\n"},
      {"key on the last line", "A\n1\nLast", {{"A", "1"}, {"Last", ""}}, {}, "A\r\n1\r\nLast\r\n\r\n"},
      {"key on the last line with its line feed", "Last\n", {{"Last", ""}}, {}, "Last\r\n\r\n"},
      {"blank lines where a key is expected", "\n  \n\t\nK\nv\n\n", {{"K", "v"}}, {}, "K\r\nv\r\n"},
      {"indentation and CR LF", " \t Key \t\r\n  v a l  \r\n", {{"Key", "v a l"}}, {}, "Key\r\nv a l\r\n"},
      {"comment where the value is expected at the end", "K\n;c", {{"K", ""}}, {{1, ";c"}}, "K\r\n;c\r\n\r\n"},
      {"empty file", "", {}, {}, ""},
      {"Cyrillic text", "Язык\nРусский\n", {{"Язык", "Русский"}}, {}, "Язык\r\nРусский\r\n"},
  };
  for (const Case& c : cases) {
    SIniFileClass ini(Fixture(c.Text));
    EXPECT_EQ(PairsOf(ini), c.ExpectedPairs) << c.Name;
    EXPECT_EQ(CommentsOf(ini), c.ExpectedComments) << c.Name;
    ini.Save();
    EXPECT_EQ(Saved(), c.SavedText) << c.Name;
  }
}

// Lookup is case-sensitive and the first pair wins: "Width" gives 640, not 800. "WIDTH" gives "",
// and GetValueList splits the value at whitespace.
TEST_F(SIniFile, ReadsValuesByExactKey) {
  SIniFileClass ini(Fixture("Width\n640\nwidth\nsmall\nWidth\n800\nSizes\n  512  1024 2048\n"));
  EXPECT_EQ(ini.GetValue("Width"), "640");
  EXPECT_EQ(ini.GetValue("width"), "small");
  EXPECT_EQ(ini.GetValue("WIDTH"), "");
  EXPECT_EQ(ini.FindValue("Absent"), nullptr);
  EXPECT_EQ(ini.GetValueList("Sizes").Tokens, (std::vector<std::string>{"512", "1024", "2048"}));
  EXPECT_TRUE(ini.GetValueList("Absent").Tokens.empty());
}

TEST_F(SIniFile, ReadsIntegerValues) {
  SIniFileClass ini(Fixture("a\n640\nb\n-5\nc\n12ab\nd\nabc\ne\n\nf\n+7\ng\n99999999999\nh\n-99999999999\n"
                            "i\n\r13\nj\n\v13\nk\n\f13\n"));
  struct Case {
    const char* Key;
    int32_t Value;
  };
  // Leading digits count ("12ab" gives 12), a value past the int32 range clamps to its limit, and
  // an absent key, empty text or non-numeric text gives 0.
  for (const Case& c : {Case{"a", 640}, Case{"b", -5}, Case{"c", 12}, Case{"d", 0}, Case{"e", 0}, Case{"f", 7},
                        Case{"g", 2147483647}, Case{"h", -2147483647 - 1}, Case{"i", 0}, Case{"j", 0}, Case{"k", 0},
                        Case{"absent", 0}})
    EXPECT_EQ(ini.GetIntValue(c.Key), c.Value) << c.Key;
}

// SetValue stores the text untrimmed, so these cases reach GetIntValue exactly as written. Only
// spaces may precede the number; a tab, CR, LF, VT or FF gives 0, and so does a sign that is
// doubled or not directly before the digits.
TEST_F(SIniFile, IntegerValuesAllowLeadingBlanksAndASignOnly) {
  SIniFileClass ini(Fixture("n\n0\n"));
  struct Case {
    std::string Text;
    int32_t Value;
  };
  const Case cases[] = {
      {" 13", 13},          {"   -13", -13},       {"  +13x", 13},      {"13 4", 13},
      {"\r13", 0},          {"\v13", 0},           {"\f13", 0},          {"\t13", 0},
      {"\n13", 0},          {"- 13", 0},           {"+-13", 0},         {"-", 0},
      {"00042", 42},        {"-0", 0},             {"2147483647", 2147483647},
      {"2147483648", 2147483647},                  {"-2147483648", -2147483647 - 1},
      {"-2147483649", -2147483647 - 1},            {"123456789012345678901234567890", 2147483647},
  };
  for (const Case& c : cases) {
    ini.SetValue("n", c.Text);
    EXPECT_EQ(ini.GetIntValue("n"), c.Value) << '"' << c.Text << '"';
  }
}

TEST_F(SIniFile, SavesEachCommentAtItsPositionInStoredOrderAndNoneElsewhere) {
  SIniFileClass ini(Fixture("K\nv\nL\nw\n"));
  // Position p is written before the p-th key or value line, so 1 lands between K and v and 4
  // lands after w. Positions below 0 or above the line count are never written, and comments
  // sharing a position keep their stored order.
  ini.Comments = {{4, ";after all"}, {2, ";before L"}, {0, ";first"}, {5, ";past the end"},
                  {-1, ";before the start"}, {0, ";first too"}, {3, ";inside L"}, {1, ";inside K"}};
  ini.Save();
  EXPECT_EQ(Saved(), ";first\r\n;first too\r\nK\r\n;inside K\r\nv\r\n;before L\r\nL\r\n;inside L\r\nw\r\n"
                     ";after all\r\n");
}

TEST_F(SIniFile, ChangesTheFirstPairWithTheKeyAndSavesAll) {
  SIniFileClass ini(Fixture("Top\n0\nLeft\n5\nTop\n1\n"));
  // Only the first "Top" changes; the second keeps 1 in the saved text.
  ini.SetIntValue("Top", -8);
  ini.SetValue("Left", "12");
  EXPECT_EQ(ini.GetIntValue("Top"), -8);
  ini.Save();
  EXPECT_EQ(Saved(), "Top\r\n-8\r\nLeft\r\n12\r\nTop\r\n1\r\n");
  EXPECT_TRUE(Machine.ErrorLogEntries().empty());
}

TEST_F(SIniFile, ChangingAKeyTheFileDoesNotHoldIsLoggedAndThrows3) {
  SIniFileClass ini(Fixture("Top\n0\n"));
  int code = 0;
  try {
    ini.SetValue("Nope", "1");
  } catch (int thrown) {
    code = thrown;
  }
  EXPECT_EQ(code, 3);
  try {
    ini.SetIntValue("Nope", 1);
  } catch (int thrown) {
    // If the second setter threw nothing, code would still be 3 and the next check would fail;
    // scaling the caught value shows that it threw 3 as well.
    code = thrown * 10;
  }
  EXPECT_EQ(code, 30);
  EXPECT_EQ(PairsOf(ini), (Pairs{{"Top", "0"}}));
  const std::vector<std::string> entries = Machine.ErrorLogEntries();
  ASSERT_EQ(entries.size(), 2u);
  // The SetValue entry names the key, while the SetIntValue entry below it does not.
  EXPECT_EQ(AfterDateLine(entries[0]),
            "secondary\\SIniFile\\SIniFile line 212: SIniFileClass - попытка изменения несуществующего параметра Nope");
  EXPECT_EQ(AfterDateLine(entries[1]),
            "secondary\\SIniFile\\SIniFile line 242: SIniFileClass - попытка изменения несуществующего параметра");
}

TEST_F(SIniFile, MissingFileIsLoggedAndThrows3) {
  const std::string path = Machine.ProgramWinPath() + "absent.ini";
  // A missing file fails in the constructor itself and writes one log entry naming the path.
  EXPECT_EQ(ThrownCode([](const std::string& p) { SIniFileClass ini(p); }, path), 3);
  const std::vector<std::string> entries = Machine.ErrorLogEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(AfterDateLine(entries[0]),
            "secondary\\SIniFile\\SIniFile line 93: SIniFileClass - ини-файл " + path + " не существует");
}

TEST_F(SIniFile, UnwritableLogThrows10InPlaceOf3) {
  const std::string path = Fixture("Top\n0\n");
  // With ProgramFolder pointing at a folder that does not exist, the error log cannot be written,
  // and each failure below throws 10 in place of 3. ProgramFolder is shared by every test, so the
  // last line of this test restores it.
  ProgramFolder = Machine.ProgramWinPath() + "no such folder\\";
  EXPECT_EQ(ThrownCode([](const std::string& p) { SIniFileClass ini(p + ".absent"); }, path), 10);
  EXPECT_EQ(ThrownCode([](const std::string& p) { SIniFileClass(p).SetValue("Nope", "1"); }, path), 10);
  EXPECT_EQ(ThrownCode([](const std::string& p) { SIniFileClass(p).SetIntValue("Nope", 1); }, path), 10);
  ProgramFolder = Machine.ProgramWinPath();
}

TEST_F(SIniFile, SavesUnderAnotherNameAndReadsBackTheSame) {
  SIniFileClass ini(Fixture(";c\nCURRENT LOCALIZATION\nEnglish\nWidth\n640\n"));
  ini.SetValue("CURRENT LOCALIZATION", "Русский");
  ini.Save(Machine.ProgramWinPath() + "copy.ini");
  // Saving under another name leaves the original file untouched, LF line ends included.
  EXPECT_EQ(Saved(), ";c\nCURRENT LOCALIZATION\nEnglish\nWidth\n640\n");
  SIniFileClass copy(Machine.ProgramWinPath() + "copy.ini");
  EXPECT_EQ(PairsOf(copy), PairsOf(ini));
  EXPECT_EQ(CommentsOf(copy), CommentsOf(ini));
}

TEST_F(SIniFile, FailedSaveLeavesTheFileAsItWas) {
  const std::string before = "; settings\nWidth\n640\nHeight\n480\n";
  SIniFileClass ini(Fixture(before));
  ini.SetIntValue("Width", 1024);
  {
    // The limit lifts at the end of this block, before the file is read back, so that read is not
    // affected by it.
    FileSizeLimit limit(8);
    // An 8-byte cap makes the save's write fall short, as on a full disk.
    ini.Save();
  }
  EXPECT_EQ(Saved(), before);
  // Only Velmora.ini remains, so the failed save leaves no other file in the folder.
  for (const auto& entry : fs::directory_iterator(Machine.Program))
    EXPECT_EQ(entry.path().filename(), "Velmora.ini");
}

TEST_F(SIniFile, SaveOverAReadOnlyFileLeavesItAsItWas) {
  const std::string before = "Width\n640\n";
  SIniFileClass ini(Fixture(before));
  ini.SetIntValue("Width", 1024);
  fs::permissions(Machine.Program / "Velmora.ini", fs::perms::owner_read);
  // Save returns without throwing when the file is read-only, and the old bytes stay.
  ini.Save();
  fs::permissions(Machine.Program / "Velmora.ini", fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(Saved(), before);
  for (const auto& entry : fs::directory_iterator(Machine.Program))
    EXPECT_EQ(entry.path().filename(), "Velmora.ini");
}

}  // namespace
