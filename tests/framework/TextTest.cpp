/*
 * Round-trips text between byte strings and QString with framework::ToQt and FromQt. Cyrillic text
 * and every nonzero byte come back unchanged, each character the code page lacks becomes one
 * question mark, empty stays empty, and zero bytes inside a string are kept.
 */
#include <framework/Text.h>

#include <gtest/gtest.h>

namespace {

TEST(TextTest, CyrillicTextGoesToQtAndBackUnchanged) {
  const std::string ansi = "Оптимизация системы: ёЁ №1";
  const QString text = framework::ToQt(ansi);
  EXPECT_EQ(text, QString::fromUtf16(u"Оптимизация системы: ёЁ №1"));
  EXPECT_EQ(framework::FromQt(text), ansi);
}

TEST(TextTest, EveryByteOfTheCodePageSurvivesTheRoundTrip) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(framework::FromQt(framework::ToQt(all)), all);
}

TEST(TextTest, CharactersTheCodePageLacksBecomeQuestionMarks) {
  // A letter outside 1251, a CJK character and one beyond the 16-bit range
  // (a surrogate pair, one character).
  const QString text = QString::fromUtf16(u"aü中\U0001F600b");
  // The surrogate pair counts as one character, so the three characters give three marks.
  EXPECT_EQ(framework::FromQt(text), "a???b");
}

TEST(TextTest, EmptyTextsStayEmpty) {
  EXPECT_TRUE(framework::ToQt("").isEmpty());
  EXPECT_EQ(framework::FromQt(QString()), "");
}

TEST(TextTest, EmbeddedZeroBytesAreKept) {
  const std::string ansi("a\0б", 3);
  EXPECT_EQ(framework::ToQt(ansi).size(), 3);
  EXPECT_EQ(framework::FromQt(framework::ToQt(ansi)), ansi);
}

}  // namespace
