/*
 * Decodes PNG bytes with libpng's simplified API straight into a 32-bit ARGB QImage, and reads PNG
 * resources through DecodeResource. Every failure frees the libpng state and throws Exception with
 * libpng's message.
 */
#include <framework/Png.h>

#include "PictureResource.h"

#include <framework/Application.h>

#include <string>

#include <png.h>

namespace {

// The byte order of QImage::Format_ARGB32, whose pixels are 32-bit words.
constexpr png_uint_32 kArgb32Order = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;

[[noreturn]] void Fail(png_image& image) {
  // An empty libpng message is reported as a failed allocation.
  const std::string reason = image.message[0] != '\0' ? image.message : "out of memory";
  png_image_free(&image);
  throw Exception("The picture is not a PNG picture that can be decoded: " + reason);
}

}  // namespace

namespace framework {

QImage DecodePng(const unsigned char* bytes, size_t size) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, bytes, size) == 0) Fail(image);
  // Set only after begin_read has filled in the image's header, so each decoded pixel lands as one
  // Format_ARGB32 word in host byte order.
  image.format = kArgb32Order;
  QImage picture(static_cast<int>(image.width), static_cast<int>(image.height), QImage::Format_ARGB32);
  if (picture.isNull()) Fail(image);
  // Rows are written at the QImage's own stride, and no colormap is passed.
  if (png_image_finish_read(&image, nullptr, picture.bits(), static_cast<png_int_32>(picture.bytesPerLine()),
                            nullptr) == 0)
    Fail(image);
  return picture;
}

QImage PngResource(const QString& path) { return DecodeResource(path, DecodePng); }

}  // namespace framework
