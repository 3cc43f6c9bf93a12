// The glove cursor, drawn once from its source.
#include "ui/glove_cursor.h"

#include <QFile>
#include <QPixmap>
#include <QStringList>

namespace vorka::ui {
namespace {

// Turns a text drawing, one character per pixel, into a mouse cursor. gloveCursor reads the
// drawing from the program's Qt resources and has parseCursorPicture check and paint it, with
// cellColour giving the colour of each character. A flaw in the form of the text ends in a null
// image, which is what makes gloveCursor fall back to the arrow.
bool cellColour(QChar cell, QRgb* colour) {
  switch (cell.unicode()) {
    case '.':
      *colour = qRgba(0, 0, 0, 0);
      return true;
    case 'k':
      *colour = qRgb(0, 0, 0);
      return true;
    case 'w':
      *colour = qRgb(255, 255, 255);
      return true;
    case 's':
      *colour = qRgb(160, 160, 160);
      return true;
    case 'c':
      *colour = qRgb(208, 208, 208);
      return true;
    default:
      return false;
  }
}

}  // namespace

CursorPicture parseCursorPicture(const QString& source) {
  QStringList lines;
  for (const QString& line : source.split(QLatin1Char('\n'))) {
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#'))) continue;
    // Stored trimmed, so indentation and carriage returns do not count towards a row's width.
    lines.append(trimmed);
  }
  if (lines.size() < 2) return {};
  const QStringList hotspot = lines.takeFirst().split(QLatin1Char(' '), Qt::SkipEmptyParts);
  bool xOk = false;
  bool yOk = false;
  if (hotspot.size() != 3 || hotspot[0] != QLatin1String("hotspot")) return {};
  const QPoint spot(hotspot[1].toInt(&xOk), hotspot[2].toInt(&yOk));
  const int width = static_cast<int>(lines.front().size());
  const int height = static_cast<int>(lines.size());
  // The hotspot must lie on a pixel: a picture 3 wide and 2 high admits x 0 to 2 and y 0 to 1.
  if (!xOk || !yOk || spot.x() < 0 || spot.y() < 0 || spot.x() >= width || spot.y() >= height) return {};

  QImage image(width, height, QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y) {
    if (lines[y].size() != width) return {};
    for (int x = 0; x < width; ++x) {
      QRgb colour = 0;
      if (!cellColour(lines[y][x], &colour)) return {};
      image.setPixel(x, y, colour);
    }
  }
  return {image, spot};
}

QCursor gloveCursor() {
  // Initialised on the first call only, so a failed read is remembered as well.
  static const CursorPicture glove = [] {
    QFile source(QStringLiteral(":/cursors/glove.txt"));
    if (!source.open(QIODevice::ReadOnly)) return CursorPicture{};
    return parseCursorPicture(QString::fromUtf8(source.readAll()));
  }();
  if (glove.image.isNull()) return QCursor(Qt::ArrowCursor);
  return QCursor(QPixmap::fromImage(glove.image), glove.hotspot.x(), glove.hotspot.y());
}

}  // namespace vorka::ui
