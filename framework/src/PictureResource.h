// The bytes of a picture compiled into the program as a Qt resource
// (":/..."), handed to the decoder of its format.
#pragma once

#include <QImage>
#include <QString>

#include <cstddef>

namespace framework {

using PictureDecoder = QImage (*)(const unsigned char* bytes, size_t size);

// Throws Exception when the resource is missing, and whatever the decoder
// throws.
QImage DecodeResource(const QString& path, PictureDecoder decode);

}  // namespace framework
