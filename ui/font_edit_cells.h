// The clickable cells of the font edit window: a letter of the palette (raised, or sunken while
// it is the current letter) and a cell of the drawing grid (ink or blank). Both show the glove
// cursor and report a left click through their callback.
#pragma once

#include <QWidget>
#include <functional>

namespace vorka::ui {

class PaletteCell : public QWidget {
  Q_OBJECT

 public:
  // `letter` is the byte the cell stands for; `label` what it shows (empty for the space).
  PaletteCell(QWidget* parent, char letter, const QString& label);

  char letter() const { return letter_; }
  QString label() const { return label_; }
  bool isSunken() const { return sunken_; }
  void setSunken(bool sunken);
  // Drawn with a focus rectangle: the cell the keyboard acts on while its panel has the focus.
  bool hasKeyMark() const { return keyMark_; }
  void setKeyMark(bool mark);

  std::function<void()> onClick;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  char letter_;
  QString label_;
  bool sunken_ = false;
  bool keyMark_ = false;
};

class GridCell : public QWidget {
  Q_OBJECT

 public:
  explicit GridCell(QWidget* parent);

  bool isFilled() const { return filled_; }
  void setFilled(bool filled);
  bool hasKeyMark() const { return keyMark_; }
  void setKeyMark(bool mark);

  std::function<void()> onClick;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  bool filled_ = false;
  bool keyMark_ = false;
};

}  // namespace vorka::ui
