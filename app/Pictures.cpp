#include "Pictures.h"

#include <framework/Jpeg.h>
#include <framework/Png.h>

namespace pictures {

// The names are put together without QString::arg, whose first call costs
// the start more than a tenth of a millisecond.
QString ProgramIcon(int size) { return QStringLiteral(":/program/") + QString::number(size) + QStringLiteral(".png"); }

QString Small(int index) {
  return QStringLiteral(":/images16/") + QString::number(index).rightJustified(2, u'0') + QStringLiteral(".png");
}

QString Banner() { return QStringLiteral(":/banner.jpg"); }

QString HelpBack() { return QStringLiteral(":/help/back.png"); }

QString HelpNext() { return QStringLiteral(":/help/next.png"); }

QString HelpContent() { return QStringLiteral(":/help/content.png"); }

std::vector<framework::PictureAhead> AtStart() {
  std::vector<framework::PictureAhead> all;
  for (const int size : ProgramIconSizes) all.push_back({ProgramIcon(size), framework::DecodePng});
  for (int i = 0; i < SmallCount; ++i) all.push_back({Small(i), framework::DecodePng});
  all.push_back({Banner(), framework::DecodeJpeg});
  for (const QString& path : {HelpBack(), HelpNext(), HelpContent()}) all.push_back({path, framework::DecodePng});
  return all;
}

}  // namespace pictures
