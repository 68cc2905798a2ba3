/*
 * Checks the JPEG decoder on pictures that Qt's own writer encodes in the test, on byte strings
 * that are not JPEG, and on pictures read from resources through framework::JpegResource. Decode
 * passes a QByteArray to the decoder as a pointer and a size. Near compares colours loosely
 * because JPEG loses detail. A failure is expected as an Exception whose message is not empty.
 */
#include <framework/Application.h>
#include <framework/Jpeg.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

// A picture of two halves, red on the left and blue on the right, in JPEG.
QByteArray JpegOf(QImage::Format format, int width, int height) {
  // The halves are painted in RGB32 and converted only afterwards, so the grey case encodes a grey
  // JPEG of the same two halves.
  QImage picture(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) picture.setPixel(x, y, x < width / 2 ? qRgb(220, 20, 20) : qRgb(20, 20, 220));
  picture = picture.convertToFormat(format);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  // A high quality keeps the loss small enough for Near to accept the colours the tests sample.
  writer.setQuality(95);
  EXPECT_TRUE(writer.write(picture)) << writer.errorString().toStdString();
  return bytes;
}

QImage Decode(const QByteArray& bytes) {
  return framework::DecodeJpeg(reinterpret_cast<const unsigned char*>(bytes.constData()),
                               static_cast<size_t>(bytes.size()));
}

// Each channel may differ by up to 23: a red of 220 decoded as 205 passes, and one decoded as 196
// fails.
bool Near(QRgb pixel, QRgb expected) {
  return std::abs(qRed(pixel) - qRed(expected)) < 24 && std::abs(qGreen(pixel) - qGreen(expected)) < 24 &&
         std::abs(qBlue(pixel) - qBlue(expected)) < 24;
}

TEST(JpegTest, AColourPictureDecodesToItsSizeAndColours) {
  // The samples at x 5 and 35 lie well inside each half, away from the edge at x 20 where
  // compression blurs the two colours together.
  const QImage picture = Decode(JpegOf(QImage::Format_RGB32, 40, 17));
  ASSERT_EQ(picture.size(), QSize(40, 17));
  EXPECT_EQ(picture.format(), QImage::Format_RGB32);
  EXPECT_EQ(qAlpha(picture.pixel(35, 8)), 255);
  EXPECT_TRUE(Near(picture.pixel(5, 8), qRgb(220, 20, 20)));
  EXPECT_TRUE(Near(picture.pixel(35, 8), qRgb(20, 20, 220)));
}

TEST(JpegTest, AGreyPictureDecodesInColourFormat) {
  const QByteArray bytes = JpegOf(QImage::Format_Grayscale8, 16, 9);
  const QImage picture = Decode(bytes);
  ASSERT_EQ(picture.size(), QSize(16, 9));
  // A grey JPEG must not come back in the 8-bit grey format, yet its pixels stay grey, with three
  // equal channels.
  EXPECT_FALSE(picture.isGrayscale() && picture.format() == QImage::Format_Grayscale8);
  const QRgb left = picture.pixel(2, 4);
  EXPECT_EQ(qRed(left), qGreen(left));
  EXPECT_EQ(qGreen(left), qBlue(left));
}

struct BadCase {
  const char* Name;
  QByteArray Bytes;
};

void PrintTo(const BadCase& c, std::ostream* out) { *out << c.Name; }

class JpegFailureTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(JpegFailureTest, BytesThatAreNoJpegThrowAnException) {
  const QByteArray& bytes = GetParam().Bytes;
  // If Decode returns, the case fails, and only an Exception with a message counts as the expected
  // failure.
  try {
    Decode(bytes);
    FAIL() << "decoded";
  } catch (const Exception& failure) {
    EXPECT_FALSE(failure.Message().empty());
  }
}

// The lambda turns each case's Name into the test's name, and PrintTo shows the same name in
// failure messages.
INSTANTIATE_TEST_SUITE_P(Bytes, JpegFailureTest,
                         ::testing::Values(BadCase{"Empty", QByteArray()},
                                           BadCase{"Garbage", QByteArray("this is not a picture at all")},
                                           BadCase{"PngHeader", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
                                           BadCase{"JpegStartOnly", QByteArray("\xFF\xD8\xFF\xE0", 4)}),
                         [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.Name); });

TEST(JpegTest, AResourcePictureIsDecoded) {
  const QImage picture = framework::JpegResource(u":/framework/tiny.jpg"_qs);
  ASSERT_EQ(picture.size(), QSize(12, 7));
  EXPECT_TRUE(Near(picture.pixel(6, 3), qRgb(0x20, 0x50, 0xC0)));
}

TEST(JpegTest, AMissingResourceThrowsAnException) {
  EXPECT_THROW(framework::JpegResource(u":/no/such/picture.jpg"_qs), Exception);
}

}  // namespace
