// Drawing and clicks of the palette and grid cells.
#include "ui/font_edit_cells.h"

#include <qdrawutil.h>

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include "ui/glove_cursor.h"

namespace vorka::ui {
namespace {

void drawKeyMark(QWidget* cell, QPainter& painter) {
  QStyleOptionFocusRect option;
  option.initFrom(cell);
  option.rect = cell->rect().adjusted(2, 2, -2, -2);
  cell->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, cell);
}

}  // namespace

PaletteCell::PaletteCell(QWidget* parent, char letter, const QString& label)
    : QWidget(parent), letter_(letter), label_(label) {
  setCursor(gloveCursor());
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void PaletteCell::setSunken(bool sunken) {
  sunken_ = sunken;
  update();
}

void PaletteCell::setKeyMark(bool mark) {
  keyMark_ = mark;
  update();
}

void PaletteCell::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QBrush face = palette().brush(QPalette::Button);
  // Raised: a 3-D edge two pixels wide; sunken (the current letter): one pixel wide.
  if (sunken_) {
    qDrawShadePanel(&painter, rect(), palette(), true, 1, &face);
  } else {
    qDrawWinPanel(&painter, rect(), palette(), false, &face);
  }
  if (keyMark_) drawKeyMark(this, painter);
  if (label_.isEmpty()) return;
  // The label sits about the middle, its top two dialog units (a quarter of the line height)
  // below the cell's top; a sunken cell's label moves with the edge by one pixel.
  const int top = fontMetrics().height() / 4 + (sunken_ ? 1 : 0);
  const QRect textRect(sunken_ ? 1 : 0, top, width(), height() - top);
  painter.setPen(palette().color(QPalette::ButtonText));
  painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop, label_);
}

void PaletteCell::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && onClick) onClick();
}

GridCell::GridCell(QWidget* parent) : QWidget(parent) {
  setCursor(gloveCursor());
}

void GridCell::setFilled(bool filled) {
  filled_ = filled;
  update();
}

void GridCell::setKeyMark(bool mark) {
  keyMark_ = mark;
  update();
}

void GridCell::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect outer = rect();
  const QRect inner = outer.adjusted(1, 1, -1, -1);
  // Two 1-pixel frame lines on all four sides: light outside, dark inside. A blank cell has no
  // fill, so the panel behind it shows through.
  painter.setPen(palette().color(QPalette::Light));
  painter.drawRect(outer.adjusted(0, 0, -1, -1));
  painter.setPen(palette().color(QPalette::Dark));
  painter.drawRect(inner.adjusted(0, 0, -1, -1));
  if (filled_) painter.fillRect(inner.adjusted(1, 1, -1, -1), Qt::black);
  if (keyMark_) {
    // Visible on ink as on blank.
    painter.setPen(QPen(filled_ ? Qt::white : Qt::black, 1, Qt::DotLine));
    painter.drawRect(inner.adjusted(2, 2, -3, -3));
  }
}

void GridCell::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && onClick) onClick();
}

}  // namespace vorka::ui
