// Dialog-unit conversion with the real metrics of the font in use.
#include "ui/dialog_units.h"

#include <QFontMetricsF>
#include <QString>
#include <cmath>

namespace vorka::ui {

DialogUnits::DialogUnits(const QFont& font) {
  const QFontMetricsF metrics(font);
  static const QString kLetters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  baseWidth_ = std::max(1, static_cast<int>(std::lround(metrics.horizontalAdvance(kLetters) / 52.0)));
  baseHeight_ = std::max(1, static_cast<int>(std::lround(metrics.height())));
}

int DialogUnits::scale(int units, int base, int divisor) {
  // Rounds half away from zero, so that negative offsets mirror positive ones.
  const long product = static_cast<long>(units) * base;
  const long half = divisor / 2;
  return static_cast<int>(product >= 0 ? (product + half) / divisor : -((-product + half) / divisor));
}

QRect DialogUnits::rect(int x0, int y0, int width, int height) const {
  // Edges are converted, not sizes, so that neighbouring controls meet without a gap.
  const int left = x(x0);
  const int top = y(y0);
  return {left, top, x(x0 + width) - left, y(y0 + height) - top};
}

QFont dialogFont(int pointSize) {
  QFont font(QStringLiteral("Sans Serif"));
  font.setStyleHint(QFont::SansSerif, QFont::PreferMatch);
  font.setPointSize(pointSize);
  return font;
}

}  // namespace vorka::ui
