// The Quake character chart.
#include "ui/quake_ascii_chart_screen.h"

#include <QFrame>
#include <QPushButton>

#include "ui/pictures.h"

namespace vorka::ui {
namespace {

// The pictures are drawn for a window font whose line is this many pixels high (a 10 pt face
// on a 96 dpi screen); they grow and shrink with the font like every other part of the chart.
constexpr double kPictureReferenceHeight = 16.0;
constexpr int kLargePictureCode = 132;  // shown at 16 x 16 units instead of its natural size

QString threeDigits(int code) {
  return QStringLiteral("%1").arg(code, 3, 10, QLatin1Char('0'));
}

}  // namespace

const std::array<int, 58>& QuakeAsciiChartScreen::codes() {
  static const std::array<int, 58> kCodes{1,   2,   3,   4,   5,   6,   7,   8,   11,  14,  15,  16,   //
                                          17,  18,  19,  20,  21,  22,  23,  24,  25,  26,  27,  28,   //
                                          29,  30,  31,  127, 128, 129, 130, 131, 132, 133, 134, 135,  //
                                          136, 137, 139, 141, 142, 143, 144, 145, 146, 147, 148, 149,  //
                                          150, 151, 152, 153, 154, 155, 156, 157, 158, 159};
  return kCodes;
}

QuakeAsciiChartScreen::QuakeAsciiChartScreen(QWidget* parent)
    : DialogScreen(parent, {.pointSize = 10, .widthUnits = 286, .heightUnits = 160, .background = true}) {
  setObjectName(QStringLiteral("QUAKEASCIICHARTSCREEN"));
  setWindowTitle(QStringLiteral("Quake ASCII Chart"));
  QFont labelFont(QStringLiteral("Arial"));
  labelFont.setStyleHint(QFont::SansSerif, QFont::PreferMatch);
  labelFont.setPointSize(8);
  for (std::size_t i = 0; i < codes().size(); ++i) {
    const int code = codes()[i];
    const int column = static_cast<int>(i) % kColumns;
    const int row = static_cast<int>(i) / kColumns;
    const QString digits = threeDigits(code);

    auto* outer = new QFrame(this);
    outer->setObjectName(QStringLiteral("cell") + digits);
    outer->setFrameStyle(QFrame::Panel | QFrame::Raised);
    outer->setLineWidth(1);
    place(outer, 3 + 23 * column, 7 + 30 * row, 23, 21);
    auto* inner = new QFrame(outer);
    inner->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    inner->setLineWidth(1);
    place(inner, 3 + 23 * column + 1, 7 + 30 * row + 1, 21, 19);
    auto* image = new QLabel(inner);
    image->setObjectName(QStringLiteral("picture") + digits);
    image->setAlignment(Qt::AlignCenter);
    place(image, 3 + 23 * column + 1, 7 + 30 * row + 1, 21, 19);
    cells_.push_back({code, image});

    auto* label = new QLabel(digits, this);
    label->setObjectName(QStringLiteral("code") + digits);
    label->setFont(labelFont);
    place(label, 9 + 23 * column, 28 + 30 * row);
  }
  auto* back = new QPushButton(QStringLiteral("Return"), this);
  back->setObjectName(QStringLiteral("returnButton"));
  back->setDefault(true);
  connect(back, &QPushButton::clicked, this, &QDialog::accept);
  place(back, 242, 131);
  afterLayout();
}

void QuakeAsciiChartScreen::afterLayout() {
  const double scale = units().baseHeight() / kPictureReferenceHeight;
  for (const Cell& cell : cells_) {
    const QPixmap pixmap = picture(QStringLiteral("SMALL") + threeDigits(cell.code) + QStringLiteral("_BMP"));
    if (pixmap.isNull()) continue;
    const QSize size = cell.code == kLargePictureCode
                           ? units().size(16, 16)
                           : QSize(static_cast<int>(pixmap.width() * scale + 0.5),
                                   static_cast<int>(pixmap.height() * scale + 0.5));
    // The constructor lays out once per control it adds: a cell already showing its picture at
    // this size keeps it.
    if (cell.picture->pixmap().size() == size) continue;
    cell.picture->setPixmap(pixmap.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation));
  }
}

}  // namespace vorka::ui
