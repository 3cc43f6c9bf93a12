// ABOUTBOXSCREEN: the program's picture, name and purpose, where to find more, and its notice;
// closed with "Ok".
#pragma once

#include <QLabel>

#include "ui/dialog_screen.h"

namespace vorka::ui {

class AboutBoxScreen : public DialogScreen {
  Q_OBJECT

 public:
  static const QString& nameText();
  static const QString& moreInfoText();
  static const QString& noticeText();

  explicit AboutBoxScreen(QWidget* parent = nullptr);

 protected:
  void afterLayout() override;

 private:
  QLabel* picture_ = nullptr;
};

}  // namespace vorka::ui
