/*
 * Tests StringXP<char> by reading its fields directly. After any construction or assignment,
 * Buffer holds exactly Length bytes plus a terminator, and Capacity is Length + 1. Copies get a
 * buffer of their own, and operator[] throws a const char* text for an index at or past Length.
 */
#include "Strings/StringXP.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Checks the exact-fit rule: Capacity is one more than Length, inner zero bytes are kept, and a
// zero sits at Buffer[Length].
void ExpectHolds(const StringXP<char>& s, const std::string& bytes) {
  ASSERT_NE(s.Buffer, nullptr);
  EXPECT_EQ(s.Length, bytes.size());
  EXPECT_EQ(s.Capacity, bytes.size() + 1);
  EXPECT_EQ(std::string(s.Buffer, s.Length), bytes);
  EXPECT_EQ(s.Buffer[s.Length], 0);
}

// Catches only a thrown const char*, and returns "" when the access does not throw.
std::string ThrownText(const StringXP<char>& s, uint32_t index) {
  try {
    (void)s[index];
  } catch (const char* text) {
    return text;
  }
  return "";
}

TEST(StringXPTest, DefaultHoldsOnlyTheTerminator) {
  StringXP<char> s;
  ExpectHolds(s, "");
}

TEST(StringXPTest, EveryConstructionHoldsAnExactFitBuffer) {
  const std::string withZero("ab\0cd", 5);
  ExpectHolds(StringXP<char>("Printers"), "Printers");
  ExpectHolds(StringXP<char>(static_cast<const char*>(nullptr)), "");
  ExpectHolds(StringXP<char>(std::string()), "");
  ExpectHolds(StringXP<char>(withZero), withZero);
}

TEST(StringXPTest, AssignmentResizesToExactlyTheNewText) {
  StringXP<char> s(std::string(100, 'x'));
  ExpectHolds(s, std::string(100, 'x'));
  s = "abc";
  ExpectHolds(s, "abc");
  s = std::string(40, 'y');
  ExpectHolds(s, std::string(40, 'y'));
  s = static_cast<const char*>(nullptr);
  ExpectHolds(s, "");
  s = "";
  ExpectHolds(s, "");
}

TEST(StringXPTest, StandardStringWithInnerZeroKeepsEveryByte) {
  StringXP<char> s;
  s = std::string("one\0two", 7);
  ExpectHolds(s, std::string("one\0two", 7));
}

TEST(StringXPTest, CopiesHaveTheSourcesFieldsAndBytes) {
  StringXP<char> source("Velmora");
  StringXP<char> constructed(source);
  ExpectHolds(constructed, "Velmora");
  EXPECT_NE(constructed.Buffer, source.Buffer);

  StringXP<char> assigned(std::string(50, 'z'));
  assigned = source;
  ExpectHolds(assigned, "Velmora");
  EXPECT_NE(assigned.Buffer, source.Buffer);

  source = "changed";
  ExpectHolds(constructed, "Velmora");
  ExpectHolds(assigned, "Velmora");
}

TEST(StringXPTest, CopyAssignmentTakesTheWholeSourceBuffer) {
  // Bytes past the terminator travel with a copy assignment.
  StringXP<char> source("abcdef");
  // Shortening Length by hand breaks the exact-fit rule on purpose; the target still gets Capacity
  // 7 and all seven bytes, so copy assignment copies by Capacity, not by Length.
  source.Buffer[3] = 0;
  source.Length = 3;
  StringXP<char> target;
  target = source;
  EXPECT_EQ(target.Capacity, 7u);
  EXPECT_EQ(target.Length, 3u);
  EXPECT_EQ(std::memcmp(target.Buffer, "abc\0ef", 7), 0);
}

TEST(StringXPTest, SelfAssignmentKeepsTheText) {
  StringXP<char> s("history");
  StringXP<char>& same = s;
  s = same;
  ExpectHolds(s, "history");
  s = s.Buffer;
  ExpectHolds(s, "history");
  // Assigning from a pointer into the string's own buffer must read the text before the buffer is
  // replaced; offset 4 of "history" gives "ory".
  s = s.Buffer + 4;
  ExpectHolds(s, "ory");
}

TEST(StringXPTest, ClearLeavesTheEmptyText) {
  StringXP<char> s("something long enough");
  s.Clear();
  ExpectHolds(s, "");
}

TEST(StringXPTest, ElementAccessStopsAtLength) {
  StringXP<char> s("abc");
  EXPECT_EQ(s[0], 'a');
  EXPECT_EQ(s[2], 'c');
  s[1] = 'X';
  EXPECT_EQ(std::string(s.Buffer), "aXc");
  EXPECT_EQ(ThrownText(s, 3), "Can't access element outside of boundaries");
  // The largest index also throws, and the string is unchanged afterwards.
  EXPECT_EQ(ThrownText(s, 0xFFFFFFFFu), "Can't access element outside of boundaries");
  ExpectHolds(s, "aXc");
  // An empty string has Length 0, so even index 0 throws.
  EXPECT_EQ(ThrownText(StringXP<char>(), 0), "Can't access element outside of boundaries");
}

}  // namespace
