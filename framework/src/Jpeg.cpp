#include <framework/Jpeg.h>

#include "PictureResource.h"

#include <framework/Application.h>

#include <csetjmp>
#include <cstdio>
#include <string>

#include <jpeglib.h>

namespace {

// libjpeg ends a failed call through error_exit, which must not return: it
// jumps back to the decoder with the library's message.
struct ErrorManager {
  jpeg_error_mgr Base;
  std::jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX];
};

// QImage::Format_RGB32's byte order, with the unused byte 0xFF as the format
// wants it: a pixmap takes such a picture as it is.
constexpr J_COLOR_SPACE kRgb32Order = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRA : JCS_EXT_ARGB;

// A picture that decodes with warnings (a missing end marker) is shown as it
// is, without a word on the console.
void IgnoreWarning(j_common_ptr) {}

void ErrorExit(j_common_ptr info) {
  ErrorManager* manager = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, manager->Message);
  std::longjmp(manager->Jump, 1);
}

// Decodes into picture; false with the manager's message on failure. Nothing
// here owns a resource that the jump would skip.
bool Decode(jpeg_decompress_struct& info, ErrorManager& manager, const unsigned char* bytes, size_t size,
            QImage& picture) {
  if (setjmp(manager.Jump) != 0) return false;
  jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = kRgb32Order;
  jpeg_start_decompress(&info);
  picture = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height), QImage::Format_RGB32);
  if (picture.isNull()) return false;
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = picture.scanLine(static_cast<int>(info.output_scanline));
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  return true;
}

}  // namespace

namespace framework {

QImage DecodeJpeg(const unsigned char* bytes, size_t size) {
  jpeg_decompress_struct info{};
  ErrorManager manager{};
  info.err = jpeg_std_error(&manager.Base);
  manager.Base.error_exit = ErrorExit;
  manager.Base.output_message = IgnoreWarning;
  jpeg_create_decompress(&info);
  QImage picture;
  const bool decoded = Decode(info, manager, bytes, size, picture);
  jpeg_destroy_decompress(&info);
  if (!decoded) {
    const std::string reason = manager.Message[0] != '\0' ? manager.Message : "out of memory";
    throw Exception("The picture is not a JPEG picture that can be decoded: " + reason);
  }
  return picture;
}

QImage JpegResource(const QString& path) { return DecodeResource(path, DecodeJpeg); }

}  // namespace framework
