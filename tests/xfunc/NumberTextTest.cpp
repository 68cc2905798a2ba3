/*
 * Table-driven and exhaustive checks of the XFunc number-to-text helpers, IsNumeric, and the
 * byte-wise upper and lower case conversion over every byte value.
 */
#include "XFunc/XFunc.h"

#include <gtest/gtest.h>

namespace {

TEST(NumberText, DecimalAndHexadecimal) {
  EXPECT_EQ(ULongToString(4294967295u, false), "4294967295");
  EXPECT_EQ(ULongToString(255, true), "0xff");
  EXPECT_EQ(ULongToString(0, false), "0");
  EXPECT_EQ(ULongToString(0, true), "0x0");
  EXPECT_EQ(LongToString(-1), "-1");
  // Writing -2147483647 - 1 gives the smallest 32-bit int without a literal that would overflow
  // int before negation.
  EXPECT_EQ(LongToString(-2147483647 - 1), "-2147483648");
}

// IsNumeric accepts only runs of digits: null, empty, a sign, a point or a trailing blank all
// fail, while 4294967296, past 32 bits, still counts.
TEST(NumberText, IsNumeric) {
  struct Case {
    const char* Text;
    bool Numeric;
  } cases[] = {{nullptr, false}, {"", false}, {"007", true}, {"-1", false},
               {"1.5", false},   {"12 ", false}, {"4294967296", true}};
  for (const Case& c : cases) EXPECT_EQ(IsNumeric(c.Text), c.Numeric) << (c.Text ? c.Text : "(null)");
}

TEST(CaseConversion, KnowsCyrillicOfCodePage1251) {
  std::string all;
  // Position b - 1 holds byte b, so each converted character can be checked against its source
  // byte.
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  const std::string upper = ToUpperCase(all);
  const std::string lower = ToLowerCase(all);
  ASSERT_EQ(upper.size(), all.size());
  ASSERT_EQ(lower.size(), all.size());
  for (int b = 1; b < 256; ++b) {
    const unsigned char u = static_cast<unsigned char>(upper[b - 1]);
    const unsigned char l = static_cast<unsigned char>(lower[b - 1]);
    int expectUpper = b, expectLower = b;
    if (b >= 'a' && b <= 'z') expectUpper = b - 32;
    if (b >= 'A' && b <= 'Z') expectLower = b + 32;
    // Bytes 0xE0 to 0xFF move down by 0x20 and 0xC0 to 0xDF move up by 0x20, so 0xE0 uppers to
    // 0xC0. Every other byte outside a-z and A-Z must come back unchanged.
    if (b >= 0xE0) expectUpper = b - 0x20;
    if (b >= 0xC0 && b <= 0xDF) expectLower = b + 0x20;
    EXPECT_EQ(u, expectUpper) << "byte " << b;
    EXPECT_EQ(l, expectLower) << "byte " << b;
  }
  // ё and Ё are left alone.
  EXPECT_EQ(ToUpperCase(std::string("\xB8")), "\xB8");
  EXPECT_EQ(ToLowerCase(std::string("\xA8")), "\xA8");
}

TEST(CaseConversion, LeavesTheCallersTextAlone) {
  std::string text = "Memory Management";
  // The converters return a new string, and the argument keeps its original case.
  EXPECT_EQ(ToUpperCase(text), "MEMORY MANAGEMENT");
  EXPECT_EQ(text, "Memory Management");
}

}  // namespace
