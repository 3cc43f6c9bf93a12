// A banner as the game's console shows it: rows of cells, each byte drawn with the Quake
// character set's glyph for it on the console's dark background, a space left blank.
#pragma once

#include <QImage>
#include <QWidget>
#include <vector>

#include "generation/generation_state.h"

namespace vorka::ui {

// The glyph the game draws for the byte `code`, `size` pixels square: the chart's picture for
// the codes it shows, the character itself for the printable ones (the high half in the chart's
// brown), and an outlined box for the few codes the game draws as nothing useful.
QImage quakeGlyph(int code, int size);
// The console background behind the glyphs.
QColor consoleBackground();

class BannerView : public QWidget {
  Q_OBJECT

 public:
  // `cellSize`: the pixels of one glyph cell, square. `columns`: the width the view always keeps
  // (at least), in cells.
  BannerView(QWidget* parent, int cellSize, int columns);

  // Shows `lines`, each four rows, one under another with a blank row between two lines.
  void showLines(const std::vector<generation::Rows>& lines);
  void showFrame(const generation::Rows& rows) { showLines({rows}); }
  const std::vector<generation::Rows>& lines() const { return lines_; }

  int cellSize() const { return cellSize_; }
  // The top left pixel of the cell of row `row` (0-based, counted over all lines and the blank
  // rows between them) and column `column`.
  QPoint cellOrigin(int row, int column) const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int cellSize_;
  int columns_;
  std::vector<generation::Rows> lines_;
};

}  // namespace vorka::ui
