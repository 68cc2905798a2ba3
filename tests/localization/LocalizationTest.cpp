/*
 * Tests how Localization turns a UTF-16 language file into key and text pairs and how Translate
 * finds them. Files are written under the test machine's program folder on the host, while
 * Localization is given that folder's Windows-style path. The cases cover the parser's rules: the
 * first two bytes are skipped, lines come in pieces of at most 511 units, blank lines are dropped
 * only where a key is due, the first pair with a key wins, and texts leave Translate in code page
 * 1251.
 */
#include "Localization/Localization.h"

#include "XFunc/XFunc.h"
#include "support/TestMachine.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

using velmora::test::TestMachine;
using velmora::test::WriteHostFile;

using Pairs = std::vector<std::pair<std::u16string, std::u16string>>;

const std::string Invalid = "Invalid localization string taken";

// What Translate throws for this key, or "" when it returns.
std::string ThrownText(const Localization& table, const std::u16string& key) {
  try {
    table.Translate(key);
  } catch (const char* text) {
    return text;
  }
  return "";
}

class LocalizationTest : public testing::Test {
 protected:
  // Folder is the Windows-style path Localization is given, ending in a backslash; HostFile is
  // where the same file lies on the host, which is where the tests write it.
  std::string Folder() const { return Machine.ProgramWinPath() + "localization\\"; }
  fs::path HostFile(const std::string& language) const {
    return Machine.Program / "localization" / (language + ".loc");
  }
  // A language file of exactly these bytes.
  void WriteBytes(const std::string& language, const std::string& bytes) const {
    WriteHostFile(HostFile(language), bytes);
  }
  // A language file of a byte-order mark and these units.
  void Write(const std::string& language, const std::u16string& units) const {
    WriteBytes(language, WideFileBytes(u"\uFEFF" + units));
  }
  // The table loaded from a file of a byte-order mark and these units.
  Localization Loaded(const std::u16string& units) const {
    // Every call rewrites Test.loc, so a table holds only the units of its own call.
    Write("Test", units);
    Localization table(Folder());
    table.Load("Test");
    return table;
  }

  TestMachine Machine;
};

TEST_F(LocalizationTest, PairsAreReadInFileOrderAndTranslated) {
  // A lone LF after Exit also ends a line, and lines alternate key, text, key, text.
  const Localization table = Loaded(u"FileStr\r\nFile\r\nMExitStr\r\nExit\nLast\r\nend"s);
  EXPECT_EQ(table.Table, (Pairs{{u"FileStr", u"File"}, {u"MExitStr", u"Exit"}, {u"Last", u"end"}}));
  EXPECT_EQ(table.Translate(u"FileStr"), "File");
  EXPECT_EQ(table.Translate(u"MExitStr"), "Exit");
  EXPECT_EQ(table.Translate(u"Last"), "end");
}

TEST_F(LocalizationTest, BytesZeroAndOneAreSkippedWhateverTheyHold) {
  // Without a byte-order mark the first character is lost.
  WriteBytes("NoMark", WideFileBytes(u"Key\r\nText\r\nSecond\r\nMore\r\n"));
  WriteBytes("OtherMark", "XY" + WideFileBytes(u"Key\r\nText\r\n"));
  Localization table(Folder());
  // The bytes of K take the mark's place, so the first key is stored as ey and a lookup of Key
  // throws.
  table.Load("NoMark");
  EXPECT_EQ(table.Table, (Pairs{{u"ey", u"Text"}, {u"Second", u"More"}}));
  EXPECT_EQ(ThrownText(table, u"Key"), Invalid);
  // Load replaces the table; here XY fill the two skipped bytes and Key is read whole.
  table.Load("OtherMark");
  EXPECT_EQ(table.Translate(u"Key"), "Text");
}

TEST_F(LocalizationTest, BlankLinesAreSkippedOnlyWhereAKeyIsExpected) {
  // Trace: the three leading blank lines are skipped, the blank line after A becomes A's empty
  // text, the two after b text are skipped, the LF-only line after C is C's empty text, and the
  // trailing one is skipped.
  const Localization table = Loaded(u"\r\n\n\r\nA\r\n\r\nB\r\nb text\r\n\r\n\r\nC\r\n\nD\r\nd\r\n\r\n"s);
  EXPECT_EQ(table.Table, (Pairs{{u"A", u""}, {u"B", u"b text"}, {u"C", u""}, {u"D", u"d"}}));
  EXPECT_EQ(table.Translate(u"A"), "");
}

TEST_F(LocalizationTest, TheFirstOfTwoPairsWithOneKeyWins) {
  const Localization table = Loaded(u"Key\r\nfirst\r\nKey\r\nsecond\r\n"s);
  // Both pairs stay in Table, and Translate returns the earlier one.
  EXPECT_EQ(table.Table.size(), 2u);
  EXPECT_EQ(table.Translate(u"Key"), "first");
}

TEST_F(LocalizationTest, KeysMatchUnitForUnit) {
  const Localization table = Loaded(u"Key\r\nplain\r\nPad \r\n  padded text  \r\n Lead\r\nled\r\n"s);
  EXPECT_EQ(table.Translate(u"Pad "), "  padded text  ");
  EXPECT_EQ(table.Translate(u" Lead"), "led");
  // Keys are neither trimmed nor folded in case, and a prefix or an empty key finds nothing.
  for (const std::u16string key : {u"Key ", u" Key", u"key", u"KEY", u"Ke", u"Pad", u"Lead", u""})
    EXPECT_EQ(ThrownText(table, key), Invalid) << WideToAnsi(key);
}

TEST_F(LocalizationTest, ALineIsTakenUpToItsFirstNul) {
  // Past a NUL the rest of a line is ignored, so the line holding only a NUL gives Next an empty
  // text.
  const Localization table = Loaded(u"Key\0hidden\r\nText\0hidden\r\nNext\r\n\0\r\n"s);
  EXPECT_EQ(table.Table, (Pairs{{u"Key", u"Text"}, {u"Next", u""}}));
}

TEST_F(LocalizationTest, LinesAreReadInPiecesOf511Units) {
  struct Case {
    size_t length;
    Pairs expected;
  };
  const std::u16string a511(511, u'a');
  const Case cases[] = {
      // Text, CR and LF fit, or only the CR does and the LF alone is skipped
      // as a blank line, or the line end comes as a blank line of its own.
      {509, {{u"Long", std::u16string(509, u'a')}, {u"Next", u"next"}}},
      {510, {{u"Long", std::u16string(510, u'a')}, {u"Next", u"next"}}},
      {511, {{u"Long", a511}, {u"Next", u"next"}}},
      // The rest of a longer line is the next key, and the pairing shifts.
      {600, {{u"Long", a511}, {std::u16string(89, u'a'), u"Next"}}},
  };
  for (const Case& c : cases) {
    // In the 600 case the first piece takes 511 units as Long's text and the other 89 become a
    // key; Next is then that key's text, and next, left without a text, is dropped.
    const Localization table = Loaded(u"Long\r\n" + std::u16string(c.length, u'a') + u"\r\nNext\r\nnext\r\n");
    EXPECT_EQ(table.Table, c.expected) << c.length;
  }
  // Here the 89 b units after the first 511 units form the key that Next pairs with.
  const Localization keys = Loaded(u"Long\r\n" + std::u16string(511, u'a') + std::u16string(89, u'b') + u"\r\nNext\r\n");
  EXPECT_EQ(keys.Translate(u"Long"), std::string(511, 'a'));
  EXPECT_EQ(keys.Translate(std::u16string(89, u'b')), "Next");
}

TEST_F(LocalizationTest, AKeyOnTheLastLineIsDropped) {
  const std::u16string earlier = u"A\r\na\r\nB\r\nb\r\n";
  // The orphan is dropped with or without a line end after it.
  for (const std::u16string end : {u"Orphan", u"Orphan\r", u"Orphan\r\n"}) {
    const Localization table = Loaded(earlier + end);
    EXPECT_EQ(table.Table, (Pairs{{u"A", u"a"}, {u"B", u"b"}})) << WideToAnsi(end);
  }
}

TEST_F(LocalizationTest, AnOddLastByteIsNoUnit) {
  // The single b byte after B's line is no unit, so B has no text and is dropped like any last
  // key.
  WriteBytes("Odd", WideFileBytes(u"\uFEFFA\r\na\r\nB\r\n") + "b");
  Localization table(Folder());
  table.Load("Odd");
  EXPECT_EQ(table.Table, (Pairs{{u"A", u"a"}}));
}

TEST_F(LocalizationTest, TheFolderEndsInASeparator) {
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\lang\\", "C:\\lang\\"}, {"C:\\lang/", "C:\\lang/"}, {"C:\\lang", "C:\\lang/"}, {"lang", "lang/"}};
  // A slash is added only when the folder ends in neither kind of separator.
  for (const auto& [folder, expected] : cases) EXPECT_EQ(Localization(folder).Folder, expected) << folder;
}

TEST_F(LocalizationTest, AFolderWithoutASeparatorFindsItsFiles) {
  Write("English", u"Key\r\nText\r\n");
  for (const std::string& folder : {Folder(), Machine.ProgramWinPath() + "localization"}) {
    Localization table(folder);
    table.Load("English");
    EXPECT_EQ(table.Translate(u"Key"), "Text") << folder;
  }
}

TEST_F(LocalizationTest, AnEmptyTableThrows) {
  // A table that was never loaded throws like one loaded from an empty file.
  const Localization fresh(Folder());
  EXPECT_EQ(ThrownText(fresh, u"FileStr"), Invalid);
  const Localization empty = Loaded(u"");
  EXPECT_TRUE(empty.Table.empty());
  EXPECT_EQ(ThrownText(empty, u"FileStr"), Invalid);
}

TEST_F(LocalizationTest, AMissingFileLeavesTheTableEmpty) {
  Write("English", u"Key\r\nText\r\n");
  Localization table(Folder());
  table.Load("English");
  ASSERT_EQ(table.Table.size(), 1u);
  // A failed load empties the table instead of keeping the earlier pairs.
  table.Load("Missing");
  EXPECT_TRUE(table.Table.empty());
  EXPECT_EQ(ThrownText(table, u"Key"), Invalid);
}

TEST_F(LocalizationTest, AReadOnlyFileLoadsAndStaysAsItWas) {
  Write("ReadOnly", u"Key\r\nText\r\n");
  const std::string bytes = velmora::test::ReadHostFile(HostFile("ReadOnly"));
  // With write permission removed, Load still reads the file, and its bytes are unchanged
  // afterwards.
  fs::permissions(HostFile("ReadOnly"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  Localization table(Folder());
  table.Load("ReadOnly");
  EXPECT_EQ(table.Table, (Pairs{{u"Key", u"Text"}}));
  EXPECT_EQ(table.Translate(u"Key"), "Text");
  EXPECT_EQ(velmora::test::ReadHostFile(HostFile("ReadOnly")), bytes);
}

TEST_F(LocalizationTest, ANameThatLeavesTheFolderIsRefusedAndNothingIsRead) {
  // Language files that such names would reach from the language folder.
  WriteHostFile(Machine.Root / "elsewhere" / "evil.loc", WideFileBytes(u"\uFEFFKey\r\nEvil\r\n"));
  WriteHostFile(Machine.Program / "evil.loc", WideFileBytes(u"\uFEFFKey\r\nEvil\r\n"));
  Write("English", u"Key\r\nText\r\n");
  // Names with a separator of either kind are refused, even sub\English and sub/English, which
  // would stay below the folder.
  for (const char* name : {"..\\..\\elsewhere\\evil", "../../elsewhere/evil", "..\\evil", "sub\\English",
                           "sub/English"}) {
    SCOPED_TRACE(name);
    Localization table(Folder());
    // Loading English first shows that a refused name also clears the pairs loaded before.
    table.Load("English");
    std::string thrown;
    try {
      table.Load(name);
    } catch (const char* text) {
      thrown = text;
    }
    EXPECT_EQ(thrown, "Invalid localization name");
    EXPECT_TRUE(table.Table.empty());
  }
}

// ".loc" follows the name, so dots in it, even two in a row, name a file of
// the folder: the menu offers such a file, and it loads.
TEST_F(LocalizationTest, ANameWithDotsLoadsItsFileOfTheFolder) {
  for (const char* name : {"Eng..lish", "..English", "English..", "..", ".", "a.b"}) {
    SCOPED_TRACE(name);
    // The ASCII name is widened unit by unit to serve as Key's text, so Translate must give the
    // name back.
    Write(name, u"Key\r\n"s + std::u16string(name, name + std::char_traits<char>::length(name)) + u"\r\n");
    Localization table(Folder());
    EXPECT_NO_THROW(table.Load(name));
    EXPECT_EQ(table.Translate(u"Key"), name);
  }
}

TEST_F(LocalizationTest, TextsComeInCodePage1251) {
  // Cyrillic keys match as well, and Cyrillic texts come out as single bytes of code page 1251.
  const Localization table = Loaded(u"SpeedButton1Str\r\nПрименить\r\nКлюч\r\nЁж ё №\r\nMixed\r\na\u4E2Db\u20ACc\r\n"s);
  EXPECT_EQ(table.Translate(u"SpeedButton1Str"), "Применить");
  EXPECT_EQ(table.Translate(u"Ключ"), "Ёж ё №");
  // A character the code page lacks becomes a question mark; the euro sign
  // is one it has (0x88).
  EXPECT_EQ(table.Translate(u"Mixed"), "a?b\x88" "c");
}

}  // namespace
