// The banner drawn in the game's character set.
#include "ui/banner_view.h"

#include <QHash>
#include <QPainter>
#include <algorithm>

#include "records/fixed_string.h"
#include "ui/pictures.h"

namespace vorka::ui {
namespace {

// Draws rows of bytes as square glyph cells on a dark background. showLines stores the rows, fixes
// the widget's size from sizeHint and requests a repaint; paintEvent then walks the same rows and
// takes each picture from quakeGlyph, which caches it per code and size. sizeHint and paintEvent
// must agree on the blank row between lines, or cells would fall outside the widget.
constexpr int kMargin = 2;  // pixels of background around the cells
constexpr int kHighHalf = 128;

QColor plainInk() {
  return QColor(0xd8, 0xd4, 0xcc);  // the chart's white
}
QColor highInk() {
  return QColor(0xc0, 0x70, 0x40);  // the chart's brown
}

QImage drawnGlyph(int code, int size) {
  QImage image(size, size, QImage::Format_RGB32);
  image.fill(consoleBackground());
  // Drops the high bit to find the character: 193 gives 65, an 'A' in the brown ink.
  const int plain = code & (kHighHalf - 1);
  QPainter painter(&image);
  painter.setPen(code >= kHighHalf ? highInk() : plainInk());
  if (plain >= 0x20 && plain < 0x7F) {
    QFont font(QStringLiteral("Monospace"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(size);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, QString(QLatin1Char(static_cast<char>(plain))));
  } else {
    // The one-pixel pen covers one pixel more than the given width, so at size 16 the outline runs
    // from pixel 1 to 14.
    painter.drawRect(1, 1, size - 3, size - 3);
  }
  return image;
}

}  // namespace

QColor consoleBackground() {
  return QColor(0x20, 0x1c, 0x18);
}

QImage quakeGlyph(int code, int size) {
  static QHash<int, QImage> made;
  // Unique while size stays below 1024: code 65 at size 16 gives 66576.
  const int key = code * 1024 + size;
  if (const auto it = made.constFind(key); it != made.constEnd()) return *it;
  const QImage chart = pictureImage(QStringLiteral("SMALL%1_BMP").arg(code, 3, 10, QLatin1Char('0')));
  // The chart's pictures are the game's 8 x 8 glyphs drawn at twice their size.
  const QImage glyph = chart.isNull()
                           ? drawnGlyph(code, size)
                           : chart.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                                 .convertToFormat(QImage::Format_RGB32);
  made.insert(key, glyph);
  return glyph;
}

BannerView::BannerView(QWidget* parent, int cellSize, int columns)
    : QWidget(parent), cellSize_(cellSize), columns_(columns) {
  // Qt then skips clearing the widget, so paintEvent must fill the whole rectangle itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  showLines({});
}

void BannerView::showLines(const std::vector<generation::Rows>& lines) {
  lines_ = lines;
  setFixedSize(sizeHint());
  update();
}

QPoint BannerView::cellOrigin(int row, int column) const {
  return {kMargin + column * cellSize_, kMargin + row * cellSize_};
}

QSize BannerView::sizeHint() const {
  int columns = columns_;
  for (const generation::Rows& line : lines_) {
    for (const generation::Row& row : line)
      columns = std::max(columns, static_cast<int>(records::clip(row).size()));
  }
  const int lines = std::max(1, static_cast<int>(lines_.size()));
  // Two lines take 2 * 5 - 1 = 9 rows, as no blank row follows the last; an empty view keeps 4.
  const int rows = lines * 5 - 1;
  return {2 * kMargin + columns * cellSize_, 2 * kMargin + rows * cellSize_};
}

void BannerView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), consoleBackground());
  int top = 0;
  for (const generation::Rows& line : lines_) {
    for (const generation::Row& row : line) {
      const std::string_view cells = records::clip(row);
      for (std::size_t column = 0; column < cells.size(); ++column) {
        // Without the unsigned cast, bytes from 128 up would turn negative where char is signed.
        const auto code = static_cast<unsigned char>(cells[column]);
        if (code == ' ') continue;
        painter.drawImage(cellOrigin(top, static_cast<int>(column)), quakeGlyph(code, cellSize_));
      }
      ++top;
    }
    ++top;  // the blank row between two lines
  }
}

}  // namespace vorka::ui
