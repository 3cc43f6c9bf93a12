// Dialog units: window layouts given in quarters of the font's average character width and
// eighths of its character height, turned into pixels with the metrics of the font in use.
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

namespace vorka::ui {

class DialogUnits {
 public:
  // Measures `font`: the base width is the width of the 52 letters A-Z a-z divided by 52,
  // rounded; the base height is the font's line height (ascent + descent).
  explicit DialogUnits(const QFont& font);
  // Fixed base units, in pixels. REQUIRES: both > 0.
  DialogUnits(int baseWidth, int baseHeight) : baseWidth_(baseWidth), baseHeight_(baseHeight) {}

  int baseWidth() const { return baseWidth_; }
  int baseHeight() const { return baseHeight_; }

  // Horizontal and vertical units to pixels, rounded to the nearest pixel.
  int x(int units) const { return scale(units, baseWidth_, 4); }
  int y(int units) const { return scale(units, baseHeight_, 8); }
  QRect rect(int x0, int y0, int width, int height) const;
  QSize size(int width, int height) const { return {x(width), y(height)}; }

 private:
  static int scale(int units, int base, int divisor);

  int baseWidth_;
  int baseHeight_;
};

// The window font of the program's dialogs: the closest sans-serif face of the desktop at
// `pointSize` points (the layouts were drawn for an 8 pt and a 10 pt sans-serif face).
QFont dialogFont(int pointSize);

}  // namespace vorka::ui
