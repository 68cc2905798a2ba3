/*
 * Checks framework::DecodePng on PNGs that Qt's writer makes from pictures stored in four formats,
 * on bytes that are not PNG or that end early, and on resources read through
 * framework::PngResource. Unlike the JPEG tests, pixels must match exactly, and every decoded
 * picture must be 32-bit ARGB whatever the stored format. A failure must throw an Exception whose
 * message starts with a fixed sentence.
 */
#include <framework/Application.h>
#include <framework/Png.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// A picture of two halves: opaque red on the left, half-transparent blue on
// the right.
QImage TwoHalves(int width, int height) {
  // The right half has alpha 128, so the Alpha case checks that a partial alpha survives the round
  // trip.
  QImage picture(width, height, QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) picture.setPixel(x, y, x < width / 2 ? qRgba(220, 20, 20, 255) : qRgba(20, 20, 220, 128));
  return picture;
}

QByteArray PngOf(const QImage& picture) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  EXPECT_TRUE(writer.write(picture)) << writer.errorString().toStdString();
  return bytes;
}

QImage Decode(const QByteArray& bytes) {
  return framework::DecodePng(reinterpret_cast<const unsigned char*>(bytes.constData()),
                              static_cast<size_t>(bytes.size()));
}

struct FormatCase {
  const char* Name;
  QImage::Format Stored;
};

void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.Name; }

class PngFormatTest : public ::testing::TestWithParam<FormatCase> {};

// Every kind of PNG comes out as the same 32-bit picture with alpha, exactly
// as it was stored: PNG loses nothing.
TEST_P(PngFormatTest, APictureDecodesToItsSizeAndExactPixels) {
  // The expected pixels come from the converted picture and not from TwoHalves, because the
  // conversion may drop alpha or colour. Only what was actually stored must come back.
  const QImage stored = TwoHalves(40, 17).convertToFormat(GetParam().Stored);
  const QImage picture = Decode(PngOf(stored));
  ASSERT_EQ(picture.format(), QImage::Format_ARGB32);
  ASSERT_EQ(picture.size(), QSize(40, 17));
  // The four points are the top-left corner, one point inside each half, and the bottom-right
  // corner.
  for (const QPoint at : {QPoint(0, 0), QPoint(5, 8), QPoint(35, 8), QPoint(39, 16)})
    EXPECT_EQ(picture.pixel(at), stored.pixel(at)) << at.x() << "," << at.y();
}

INSTANTIATE_TEST_SUITE_P(Formats, PngFormatTest,
                         ::testing::Values(FormatCase{"Alpha", QImage::Format_ARGB32},
                                           FormatCase{"Opaque", QImage::Format_RGB32},
                                           FormatCase{"Palette", QImage::Format_Indexed8},
                                           FormatCase{"Grey", QImage::Format_Grayscale8}),
                         [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.Name); });

struct BadCase {
  const char* Name;
  QByteArray Bytes;
};

void PrintTo(const BadCase& c, std::ostream* out) { *out << c.Name; }

class PngFailureTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(PngFailureTest, BytesThatAreNoPngThrowAnException) {
  try {
    Decode(GetParam().Bytes);
    FAIL() << "decoded";
  } catch (const Exception& failure) {
    // An rfind at position 0 can only match at the start, so this checks that the message begins
    // with the sentence, whatever detail follows it.
    EXPECT_EQ(failure.Message().rfind("The picture is not a PNG picture that can be decoded: ", 0), 0u)
        << failure.Message();
  }
}

// HeaderOnly keeps the first 33 bytes of a whole 8 by 8 PNG, and CutInItsPixels drops the last 40
// bytes of a 64 by 64 one. Both begin as a real PNG and end early.
INSTANTIATE_TEST_SUITE_P(Bytes, PngFailureTest,
                         ::testing::Values(BadCase{"Empty", QByteArray()},
                                           BadCase{"Garbage", QByteArray("this is not a picture at all")},
                                           BadCase{"JpegHeader", QByteArray("\xFF\xD8\xFF\xE0", 4)},
                                           BadCase{"HeaderOnly", PngOf(TwoHalves(8, 8)).left(33)},
                                           BadCase{"CutInItsPixels", PngOf(TwoHalves(64, 64)).chopped(40)}),
                         [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.Name); });

TEST(PngTest, AResourcePictureIsDecodedWithItsAlpha) {
  const QImage picture = framework::PngResource(u":/framework/tiny.png"_qs);
  ASSERT_EQ(picture.size(), QSize(12, 7));
  // The resource's middle pixel must keep its colour and its half alpha of 0x80 exactly, with no
  // tolerance as in the JPEG test.
  EXPECT_EQ(picture.pixel(6, 3), qRgba(0x20, 0x50, 0xC0, 0x80));
}

TEST(PngTest, AMissingResourceThrowsAnException) {
  EXPECT_THROW(framework::PngResource(u":/no/such/picture.png"_qs), Exception);
}

}  // namespace
