// PNG pictures decoded from memory by libpng. Qt's own picture reader loads
// every picture-format plugin it finds before it takes a PNG, which costs a
// start-up more than all its pictures together.
#pragma once

#include <QImage>
#include <QString>

#include <cstddef>

namespace framework {

// The picture with its alpha channel, in QImage::Format_ARGB32. Throws
// Exception when the bytes are not a PNG picture that libpng can decode.
QImage DecodePng(const unsigned char* bytes, size_t size);
// A PNG picture compiled into the program as a Qt resource (":/...").
QImage PngResource(const QString& path);

}  // namespace framework
