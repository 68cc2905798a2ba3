// JPEG pictures decoded from memory by libjpeg.
#pragma once

#include <QImage>
#include <QString>

#include <cstddef>

namespace framework {

// The picture in QImage::Format_RGB32. Throws Exception when the bytes are
// not a JPEG picture that libjpeg can decode.
QImage DecodeJpeg(const unsigned char* bytes, size_t size);
// A JPEG picture compiled into the program as a Qt resource (":/...").
QImage JpegResource(const QString& path);

}  // namespace framework
