// The bytes of a picture compiled into the program as a Qt resource
// (":/..."), handed to the decoder of its format.
#pragma once

#include <framework/PicturesAhead.h>

#include <QImage>
#include <QString>

#include <optional>

namespace framework {

// The picture decoded ahead, if one was, or decoded now. Throws Exception
// when the resource is missing, and whatever the decoder throws.
QImage DecodeResource(const QString& path, PictureDecoder decode);
// The picture decoded now, with the same failures.
QImage ReadResource(const QString& path, PictureDecoder decode);
// The picture listed to be decoded ahead with this decoder, taken from the
// list once it is decoded (here, if nobody decoded it yet); none when it is
// not listed so. A failure of its decoding is thrown here.
std::optional<QImage> TakePictureAhead(const QString& path, PictureDecoder decode);

}  // namespace framework
