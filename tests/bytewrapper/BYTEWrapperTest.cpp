/*
 * Checks how BYTEWrapper turns C text, DWORDs, standard strings and StringXP values into byte
 * vectors and back. Each test builds wrappers from one kind of input and compares Bytes(),
 * ToDWORD() or ToString() with byte lists written out by hand; conversions that must fail are
 * caught through ToDWORDFailure.
 */
#include "RegProcessor/BYTEWrapper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// Returns the const char* text that ToDWORD throws so that a test can compare the message; a
// conversion that throws nothing yields a text that never equals the expected message.
std::string ToDWORDFailure(const Bytes& bytes) {
  try {
    BYTEWrapper(bytes).ToDWORD();
  } catch (const char* text) {
    return text;
  }
  return "";
}

TEST(BYTEWrapperTest, ZeroTerminatedTextKeepsNoTerminator) {
  EXPECT_EQ(BYTEWrapper("Printers").Bytes(), Bytes({'P', 'r', 'i', 'n', 't', 'e', 'r', 's'}));
  EXPECT_TRUE(BYTEWrapper("").Bytes().empty());
  // A null pointer gives no bytes, as empty text does.
  EXPECT_TRUE(BYTEWrapper(static_cast<const char*>(nullptr)).Bytes().empty());
}

TEST(BYTEWrapperTest, DwordIsLeastSignificantFirst) {
  struct Case {
    DWORD value;
    Bytes bytes;
  };
  const Case cases[] = {
      {0x4000, {0x00, 0x40, 0x00, 0x00}},
      {0, {0, 0, 0, 0}},
      {1500, {0xDC, 0x05, 0x00, 0x00}},
      {0x12345678, {0x78, 0x56, 0x34, 0x12}},
      {0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(BYTEWrapper(c.value).Bytes(), c.bytes);
    EXPECT_EQ(BYTEWrapper(c.bytes).ToDWORD(), c.value);
  }
}

TEST(BYTEWrapperTest, ToDWORDRefusesAnyLengthButFour) {
  // Lengths 0 to 3, 5 and 8 are all refused; the eight bytes holding only a leading 1 are refused
  // too, not read as 1.
  const Bytes cases[] = {{}, {0x31}, {0x31, 0x00}, {1, 2, 3}, {1, 2, 3, 4, 5}, {1, 0, 0, 0, 0, 0, 0, 0}};
  for (const Bytes& bytes : cases) {
    SCOPED_TRACE(bytes.size());
    EXPECT_EQ(ToDWORDFailure(bytes), "Invalid length of byte-vector");
  }
}

TEST(BYTEWrapperTest, ToStringStopsAtTheFirstZero) {
  struct Case {
    Bytes bytes;
    std::string text;
  };
  const Case cases[] = {
      {{0x31, 0x00}, "1"},
      {{'y', 'e', 's'}, "yes"},
      {{0x00, 0x41}, ""},
      {{}, ""},
      {{'a', 'b', 0, 'c'}, "ab"},
      {{0xC0, 0xFF}, "\xC0\xFF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BYTEWrapper(c.bytes).ToString(), c.text);
  }
}

TEST(BYTEWrapperTest, StandardStringKeepsItsZeroBytes) {
  EXPECT_EQ(BYTEWrapper(std::string("a\0b", 3)).Bytes(), Bytes({'a', 0, 'b'}));
  EXPECT_TRUE(BYTEWrapper(std::string()).Bytes().empty());
}

TEST(BYTEWrapperTest, StringXPGivesExactlyItsLength) {
  StringXP<char> text("abcdef");
  // Length is set below the stored text, and the wrapper takes exactly Length bytes, not
  // everything up to a terminator.
  text.Length = 3;
  EXPECT_EQ(BYTEWrapper(text).Bytes(), Bytes({'a', 'b', 'c'}));
  EXPECT_TRUE(BYTEWrapper(StringXP<char>()).Bytes().empty());
  StringXP<char> withZero(std::string("x\0y", 3));
  EXPECT_EQ(BYTEWrapper(withZero).Bytes(), Bytes({'x', 0, 'y'}));
}

TEST(BYTEWrapperTest, CopiesAreDeepAndBytesIsTheData) {
  BYTEWrapper original(DWORD{7});
  BYTEWrapper copy(original);
  original.Bytes()[0] = 9;
  EXPECT_EQ(original.ToDWORD(), 9u);
  EXPECT_EQ(copy.ToDWORD(), 7u);
  // Bytes() hands out the Data member itself, so writing through it changes the wrapper.
  EXPECT_EQ(&original.Bytes(), &original.Data);
}

}  // namespace
