/*
 * Turns a resource path into a picture. A picture decoded ahead with the same decoder is taken
 * first; otherwise the resource's bytes are read whole and handed to the decoder.
 */
#include "PictureResource.h"

#include <framework/Application.h>
#include <framework/Text.h>

#include <QFile>

namespace framework {

QImage DecodeResource(const QString& path, PictureDecoder decode) {
  if (std::optional<QImage> ahead = TakePictureAhead(path, decode)) return *std::move(ahead);
  return ReadResource(path, decode);
}

QImage ReadResource(const QString& path, PictureDecoder decode) {
  QFile file(path);
  // Failing to open the file throws at once, before the decoder is ever called.
  if (!file.open(QIODevice::ReadOnly)) throw Exception("The picture " + FromQt(path) + " is missing");
  const QByteArray bytes = file.readAll();
  return decode(reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<size_t>(bytes.size()));
}

}  // namespace framework
