// Access to the built-in pictures.
#include "ui/pictures.h"

#include <QPixmapCache>

#include "ui/picture_data.h"

namespace vorka::ui {

QImage pictureImage(const QString& name) {
  for (const PictureData& data : pictureData()) {
    if (name != QLatin1String(data.name)) continue;
    // The image reads the pixels in place; they live as long as the program.
    return QImage(reinterpret_cast<const uchar*>(data.pixels), data.width, data.height,
                  static_cast<qsizetype>(data.width) * 4,
                  data.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  }
  return {};
}

QPixmap picture(const QString& name) {
  // Made once per name: windows ask again at every layout pass.
  const QString key = QStringLiteral("vorka:picture:") + name;
  QPixmap pixmap;
  if (QPixmapCache::find(key, &pixmap)) return pixmap;
  const QImage image = pictureImage(name);
  if (image.isNull()) return {};
  pixmap = QPixmap::fromImage(image);
  QPixmapCache::insert(key, pixmap);
  return pixmap;
}

QIcon programIcon() {
  QIcon icon;
  icon.addPixmap(picture(QStringLiteral("ICON16")));
  icon.addPixmap(picture(QStringLiteral("ICON32")));
  return icon;
}

}  // namespace vorka::ui
