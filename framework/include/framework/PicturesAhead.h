// Compiled-in pictures listed to be decoded ahead, on a thread that the
// program runs while it builds its windows. JpegResource and PngResource hand
// out a listed picture once it is decoded, and decode it themselves when the
// thread has not come to it yet; a picture that is not listed, or listed with
// another decoder, is decoded as before, and so is one asked for again.
#pragma once

#include <QImage>
#include <QString>

#include <cstddef>
#include <memory>
#include <vector>

namespace framework {

using PictureDecoder = QImage (*)(const unsigned char* bytes, size_t size);

struct PictureAhead {
  QString Path;
  PictureDecoder Decode;
};

class PicturesAhead {
 public:
  // Lists the pictures; made on the program's main thread, before its
  // application object if need be. A picture already listed by another
  // PicturesAhead stays with that one.
  explicit PicturesAhead(std::vector<PictureAhead> pictures);
  // Drops the listed pictures that nobody took. No Decode may still run.
  ~PicturesAhead();
  PicturesAhead(const PicturesAhead&) = delete;
  PicturesAhead& operator=(const PicturesAhead&) = delete;

  // Decodes the listed pictures in their order, on whichever thread calls
  // it. A picture that fails to decode is left to the one who asks for it,
  // who meets the failure then.
  void Decode();

  // The state of one listed picture.
  struct Slot;

 private:
  std::vector<std::shared_ptr<Slot>> Listed;
};

}  // namespace framework
