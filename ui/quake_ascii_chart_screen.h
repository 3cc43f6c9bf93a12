// QUAKEASCIICHARTSCREEN: the pictures of Quake's special characters with their decimal codes,
// in five rows of bevelled cells, closed with "Return". Nothing chosen in it is passed back.
#pragma once

#include <QLabel>
#include <array>
#include <vector>

#include "ui/dialog_screen.h"

namespace vorka::ui {

class QuakeAsciiChartScreen : public DialogScreen {
  Q_OBJECT

 public:
  // The 58 codes of the chart, row by row, left to right.
  static const std::array<int, 58>& codes();
  static constexpr int kColumns = 12;

  explicit QuakeAsciiChartScreen(QWidget* parent = nullptr);

 protected:
  void afterLayout() override;

 private:
  struct Cell {
    int code;
    QLabel* picture;
  };
  std::vector<Cell> cells_;
};

}  // namespace vorka::ui
