/*
 * Table-driven checks of XFunc's substring search and replace, GapParser's splitting and
 * WideToAnsi. Each failing row prints its inputs so it can be found.
 */
#include "RegProcessor/GapParser.h"
#include "XFunc/XFunc.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(TextSearch, FindSubstring) {
  struct Case {
    const char *Text, *What;
    int From, Expected;
  } cases[] = {
      {"abcabc", "bc", 2, 4}, {"abcabc", "bc", -5, 1}, {"abcabc", "bc", 7, -1},
      {"abc", "cd", 0, -1},   {"abc", "", 1, 1},       {"abc", "", 3, -1},
      {"", "", 0, -1},        {"abcabc", "abc", 0, 0}, {"abcabc", "abc", 1, 3},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindSubstring(c.Text, c.What, c.From), c.Expected) << c.Text << " / " << c.What << " from " << c.From;
}

TEST(TextSearch, FindLastSubstring) {
  struct Case {
    const char *Text, *What;
    int From, Expected;
  } cases[] = {
      {"abcabc", "bc", -1, 4}, {"abcabc", "bc", 3, 1}, {"abcabc", "bc", 100, 4},
      {"abc", "abcd", -1, -1}, {"abc", "", 1, 1},      {"abc", "", -1, 2},
      {"", "", -1, -1},        {"a.b.loc", ".", -1, 3},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindLastSubstring(c.Text, c.What, c.From), c.Expected) << c.Text << " / " << c.What << " from " << c.From;
}

TEST(TextSearch, FindAllSubstrings) {
  struct Case {
    const char *Text, *What;
    std::vector<int> Expected;
  } cases[] = {
      {"abcabc", "bc", {1, 4}}, {"aaaa", "aa", {0, 1, 2}}, {"abc", "abcd", {}}, {"abc", "abc", {0}},
      {"", "a", {}},            {"abc", "", {}},           {"a\0a", "a", {0}},
  };
  for (const Case& c : cases) EXPECT_EQ(FindAllSubstrings(c.Text, c.What), c.Expected) << c.Text << " / " << c.What;
}

// Replaced text is not rescanned: "aaaa" with aa to a gives "aa", and x to xx ends rather than
// looping. Text before From is kept, so "abab" from 1 drops only the second ab, and a From past
// the end changes nothing.
TEST(TextSearch, ReplaceAll) {
  struct Case {
    const char *Text, *What, *With;
    int From;
    const char* Expected;
  } cases[] = {
      {"a b c", " ", "/", 0, "a/b/c"}, {"aaaa", "aa", "a", 0, "aa"},  {"xx", "x", "xx", 0, "xxxx"},
      {"abc", "z", "y", 0, "abc"},     {"", "a", "b", 0, ""},         {"abc", "", "y", 0, "abc"},
      {"abab", "ab", "", 1, "ab"},     {"abc", "a", "b", 5, "abc"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReplaceAll(c.Text, c.What, c.With, c.From), c.Expected) << c.Text << " / " << c.What;
}

// Only spaces split, so a tab stays inside its token, and runs of spaces yield no empty tokens.
TEST(GapParser, SplitsAtBlanksOnly) {
  EXPECT_EQ(GapParser("  a  b\tc ").Tokens, (std::vector<std::string>{"a", "b\tc"}));
  EXPECT_TRUE(GapParser("").Tokens.empty());
  EXPECT_TRUE(GapParser("   ").Tokens.empty());
  EXPECT_EQ(GapParser("512  1024 2048").Tokens, (std::vector<std::string>{"512", "1024", "2048"}));
}

TEST(WideToAnsi, ConvertsToCodePage1251) {
  EXPECT_EQ(WideToAnsi(u""), "");
  EXPECT_EQ(WideToAnsi(u"Abc"), "Abc");
  EXPECT_EQ(WideToAnsi(u"\u0421\u0438\u0441\u0442\u0435\u043c\u0430"), "\xD1\xE8\xF1\xF2\xE5\xEC\xE0");
  // A character the code page lacks becomes a question mark.
  EXPECT_EQ(WideToAnsi(u"a\u4e2db"), "a?b");
  // The text ends at its first NUL.
  EXPECT_EQ(WideToAnsi(std::u16string(u"ab\0cd", 5)), "ab");
}

}  // namespace
