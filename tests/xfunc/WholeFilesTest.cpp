/*
 * Runs XFunc's whole-file readers and writers on files in a TestMachine's program folder. Bytes
 * are placed with WriteHostFile and checked with ReadHostFile by host path, while the functions
 * under test get the Windows path. gtest builds a fresh fixture, and so a fresh Machine, for each
 * test. The tests pin down line-ending translation, UTF-16 reading and writing, the
 * byte-order-mark check, the text thrown for bad paths, and that GetFileLength keeps the file
 * position.
 */
#include "XFunc/XFunc.h"

#include "support/TestMachine.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using velmora::test::ReadHostFile;
using velmora::test::TestMachine;
using velmora::test::WriteHostFile;

class WholeFiles : public ::testing::Test {
 protected:
  // A file in the program folder: its Windows path, after writing bytes to it.
  std::string Fixture(const std::string& bytes, const char* name = "fixture") {
    // The default name means repeated calls in one test overwrite the same file.
    WriteHostFile(Machine.Program / name, bytes);
    return ProgramPath(name);
  }
  // The name is appended directly to ProgramWinPath, with no separator added here.
  std::string ProgramPath(const char* name) const { return Machine.ProgramWinPath() + name; }
  TestMachine Machine;
};

// Each int is narrowed to char, so NUL and high bytes can be listed by value.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

// Returns the C string the body throws, or empty when it returns normally. Any other exception
// type escapes and fails the test.
std::string ThrownText(void (*body)(const std::string&), const std::string& path) {
  try {
    body(path);
  } catch (const char* text) {
    return text;
  }
  return "";
}

TEST_F(WholeFiles, ReadTextFileDropsEveryCarriageReturnAndKeepsNul) {
  // A CR is dropped wherever it stands, not only before LF: 61 0D 0A 62 0D 63 becomes 61 0A 62 63.
  EXPECT_EQ(ReadTextFile(Fixture(Bytes({0x61, 0x0D, 0x0A, 0x62, 0x0D, 0x63}))), Bytes({0x61, 0x0A, 0x62, 0x63}));
  EXPECT_EQ(ReadTextFile(Fixture("")), "");
  EXPECT_EQ(ReadTextFile(Fixture(Bytes({0x61, 0x00, 0x62}))), Bytes({0x61, 0x00, 0x62}));
}

TEST_F(WholeFiles, WriteTextFileStoresLineFeedsAsCrLf) {
  const std::string path = ProgramPath("out.txt");
  // The explicit length of 6 keeps the embedded NUL. Each of the two LFs gains a CR, giving 8
  // bytes.
  WriteTextFile(path.c_str(), std::string("a\nb\0c\n", 6));
  EXPECT_EQ(ReadHostFile(Machine.Program / "out.txt"), std::string("a\r\nb\0c\r\n", 8));
  // Truncates what was there.
  WriteTextFile(path.c_str(), "x");
  EXPECT_EQ(ReadHostFile(Machine.Program / "out.txt"), "x");
}

TEST_F(WholeFiles, ReadWideFileStopsAtNulUnitAndDropsOddByte) {
  // The mark FF FE survives as U+FEFF, and reading stops at the first zero unit, so the B after it
  // is lost.
  EXPECT_EQ(ReadWideFile(Fixture(Bytes({0xFF, 0xFE, 0x41, 0x00, 0x00, 0x00, 0x42, 0x00}))), u"\uFEFFA");
  EXPECT_EQ(ReadWideFile(Fixture(Bytes({0xFF, 0xFE, 0x41, 0x00, 0x42}))), u"\uFEFFA");
  EXPECT_EQ(ReadWideFile(Fixture("")), u"");
}

TEST_F(WholeFiles, WriteWideFileWritesLowByteFirstAndNothingElse) {
  const std::string path = ProgramPath("wide");
  // Units are stored low byte first, so U+0416 becomes 16 04. The LF is not widened to CR LF, and
  // no mark is added beyond the one in the text.
  WriteWideFile(path.c_str(), u"\uFEFFA\n\u0416");
  EXPECT_EQ(ReadHostFile(Machine.Program / "wide"), Bytes({0xFF, 0xFE, 0x41, 0x00, 0x0A, 0x00, 0x16, 0x04}));
}

TEST_F(WholeFiles, IsUnicodeFileNeedsFourBytesAndTheMark) {
  // Three bytes fail even with FF FE, and the reversed order FE FF is rejected.
  EXPECT_FALSE(IsUnicodeFile(Fixture(Bytes({0xFF, 0xFE, 0x41}))));
  EXPECT_TRUE(IsUnicodeFile(Fixture(Bytes({0xFF, 0xFE, 0x41, 0x00}))));
  EXPECT_FALSE(IsUnicodeFile(Fixture("abcd")));
  EXPECT_FALSE(IsUnicodeFile(Fixture(Bytes({0xFE, 0xFF, 0x00, 0x41}))));
}

TEST_F(WholeFiles, MissingFileThrowsTheFileErrorText) {
  const std::string missing = ProgramPath("missing");
  const std::string expected = "File input-output error occurred";
  EXPECT_EQ(ThrownText([](const std::string& p) { ReadTextFile(p); }, missing), expected);
  EXPECT_EQ(ThrownText([](const std::string& p) { ReadWideFile(p); }, missing), expected);
  EXPECT_EQ(ThrownText([](const std::string& p) { IsUnicodeFile(p); }, missing), expected);
  // The write cases use a missing folder because writing to a missing file in an existing folder
  // would create it.
  const std::string noFolder = ProgramPath("no\\such\\folder.txt");
  EXPECT_EQ(ThrownText([](const std::string& p) { WriteTextFile(p.c_str(), "x"); }, noFolder), expected);
  EXPECT_EQ(ThrownText([](const std::string& p) { WriteWideFile(p.c_str(), u"x"); }, noFolder), expected);
}

TEST_F(WholeFiles, GetFileLengthKeepsThePosition) {
  const std::string path = Fixture("0123456789");
  FILE* file = WinFopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  // Seeking to 3 first shows that the length query, 10, restores the earlier position.
  std::fseek(file, 3, SEEK_SET);
  EXPECT_EQ(GetFileLength(file), 10u);
  EXPECT_EQ(std::ftell(file), 3);
  std::fclose(file);
}

}  // namespace
