#include <framework/Application.h>
#include <framework/Jpeg.h>
#include <framework/PicturesAhead.h>
#include <framework/Png.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using framework::PicturesAhead;

// A picture that shows where it was cut: its colour grows with shade.
QImage Shaded(int shade) {
  QImage picture(9, 5, QImage::Format_ARGB32);
  picture.fill(qRgba(shade, 255 - shade, 40, 200));
  return picture;
}

// Picture files in a folder of the test's own, handed out by their paths.
class PictureFiles {
 public:
  QString Png(const QString& name, const QImage& picture) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(QImageWriter(&buffer, "png").write(picture));
    return Write(name, bytes);
  }
  QString Write(const QString& name, const QByteArray& bytes) {
    const QString path = Folder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }

 private:
  QTemporaryDir Folder;
};

std::string FailureOf(const std::function<void()>& work) {
  try {
    work();
  } catch (const Exception& failure) {
    return failure.Message();
  }
  return "no failure";
}

TEST(PicturesAheadTest, APictureDecodedAheadIsHandedOutOnceEvenWhenItsFileIsGone) {
  PictureFiles files;
  const QString path = files.Png("a.png", Shaded(30));
  PicturesAhead ahead({{path, framework::DecodePng}});
  ahead.Decode();
  ASSERT_TRUE(QFile::remove(path));
  EXPECT_EQ(framework::PngResource(path), Shaded(30));
  // Asked again, it is read again, and the file is gone.
  EXPECT_EQ(FailureOf([&] { framework::PngResource(path); }), "The picture " + path.toStdString() + " is missing");
}

TEST(PicturesAheadTest, APictureTheThreadHasNotComeToIsDecodedByWhoAsks) {
  PictureFiles files;
  const QString path = files.Png("a.png", Shaded(60));
  PicturesAhead ahead({{path, framework::DecodePng}});
  EXPECT_EQ(framework::PngResource(path), Shaded(60));
  ASSERT_TRUE(QFile::remove(path));
  // The thread comes later and finds nothing left to decode.
  ahead.Decode();
  EXPECT_THROW(framework::PngResource(path), Exception);
}

TEST(PicturesAheadTest, PicturesNobodyTookGoWithTheirList) {
  PictureFiles files;
  const QString path = files.Png("a.png", Shaded(90));
  {
    PicturesAhead ahead({{path, framework::DecodePng}});
    ahead.Decode();
  }
  ASSERT_TRUE(QFile::remove(path));
  EXPECT_THROW(framework::PngResource(path), Exception);
}

// A failure of the thread's decoding reaches whoever asks for the picture,
// with the decoder's own message, as if nothing had been decoded ahead.
TEST(PicturesAheadTest, AFailedDecodingIsMetByWhoAsksForThePicture) {
  PictureFiles files;
  const QString garbage = files.Write("garbage.png", QByteArray("no picture at all"));
  const QString missing = files.Write("missing.png", QByteArray());
  ASSERT_TRUE(QFile::remove(missing));
  const std::string garbageFailure = FailureOf([&] { framework::PngResource(garbage); });
  ASSERT_EQ(garbageFailure.rfind("The picture is not a PNG picture", 0), 0u) << garbageFailure;

  PicturesAhead ahead({{garbage, framework::DecodePng}, {missing, framework::DecodePng}});
  ahead.Decode();
  EXPECT_EQ(FailureOf([&] { framework::PngResource(garbage); }), garbageFailure);
  EXPECT_EQ(FailureOf([&] { framework::PngResource(missing); }),
            "The picture " + missing.toStdString() + " is missing");
}

TEST(PicturesAheadTest, APictureListedWithAnotherDecoderIsDecodedAsAsked) {
  PictureFiles files;
  const QString path = files.Png("a.png", Shaded(120));
  PicturesAhead ahead({{path, framework::DecodeJpeg}});
  ahead.Decode();
  EXPECT_EQ(framework::PngResource(path), Shaded(120));
  // The JPEG listing is still there, and its decoder still fails on a PNG.
  const std::string failure = FailureOf([&] { framework::JpegResource(path); });
  EXPECT_EQ(failure.rfind("The picture is not a JPEG picture", 0), 0u) << failure;
}

TEST(PicturesAheadTest, APictureListedTwiceStaysWithTheFirstList) {
  PictureFiles files;
  const QString path = files.Png("a.png", Shaded(150));
  PicturesAhead first({{path, framework::DecodePng}});
  { PicturesAhead second({{path, framework::DecodePng}}); }
  first.Decode();
  ASSERT_TRUE(QFile::remove(path));
  EXPECT_EQ(framework::PngResource(path), Shaded(150));
}

// Whoever comes first decodes a picture and the other waits for it: each
// picture comes out whole, whether the thread or the asker got to it first.
TEST(PicturesAheadTest, PicturesTakenWhileTheThreadDecodesComeOutWhole) {
  PictureFiles files;
  std::vector<framework::PictureAhead> listed;
  for (int i = 0; i < 40; ++i)
    listed.push_back({files.Png(QString::number(i) + ".png", Shaded(i * 6)), framework::DecodePng});
  PicturesAhead ahead(listed);
  std::jthread thread([&ahead] { ahead.Decode(); });
  for (int i = 0; i < 40; ++i) EXPECT_EQ(framework::PngResource(listed[i].Path), Shaded(i * 6)) << i;
}

}  // namespace
