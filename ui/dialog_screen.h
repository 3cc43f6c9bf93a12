// The frame shared by the program's windows: a modal dialog whose controls are placed in dialog
// units of its own font, re-placed whenever that font changes, with an optional background
// picture and an optional one-zone status bar showing the focused control's status text.
#pragma once

#include <QDialog>
#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <vector>

#include "ui/dialog_units.h"

class QFrame;
class QLabel;
class QStatusBar;

namespace vorka::ui {

class DialogScreen : public QDialog {
  Q_OBJECT

 public:
  // A width or height of kAuto means "sized to its text" (the control's size hint).
  static constexpr int kAuto = -1;

  ~DialogScreen() override;

  const DialogUnits& units() const { return units_; }

  // Shown where it was last closed (see window_memory.h); the place is remembered as it hides.
  void setVisible(bool visible) override;
  // Null for a window without a status bar.
  QStatusBar* statusBar() const { return statusBar_; }

 protected:
  struct Options {
    int pointSize = 8;
    int widthUnits = 0;
    int heightUnits = 0;
    bool background = true;  // BGRND_BMP tiled over the window
    bool statusBar = false;
  };
  DialogScreen(QWidget* parent, const Options& options);

  // Puts `control` at x, y with the size width x height, all in dialog units, and keeps it there
  // when the font changes. Returns `control` for chaining.
  template <typename Control>
  Control* place(Control* control, int x, int y, int width = kAuto, int height = kAuto) {
    placeWidget(control, x, y, width, height);
    return control;
  }
  void placeWidget(QWidget* control, int x, int y, int width, int height);
  // Places every control again with the metrics of the current font.
  void relayout();

  // Shown in the status bar while `control` has the focus.
  void setStatusText(QWidget* control, const QString& text);

  // Helpers for the usual controls of the layouts; each is a child of this window.
  QLabel* addPrompt(const QString& text, QWidget* buddy, int x, int y);
  QLabel* addHint(const QString& text, int x, int y);  // blue
  QFrame* addFrame(int x, int y, int width, int height, bool raised = false);
  // A caption that sits on a frame's top edge and hides the line behind its text.
  QLabel* addCaption(const QString& text, int x, int y);

  // Called after every placement pass, for what the window sizes itself (pictures).
  virtual void afterLayout() {}

  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Placement {
    QPointer<QWidget> control;
    int x, y, width, height;
  };
  void showStatusOf(QWidget* focused);
  QSize naturalSize(QWidget* control) const;

  Options options_;
  DialogUnits units_;
  QPixmap background_;
  QStatusBar* statusBar_ = nullptr;
  std::vector<Placement> placements_;
  std::vector<QPointer<QLabel>> captions_;
  QHash<QWidget*, QString> statusTexts_;
  QMetaObject::Connection focusConnection_;
  bool placeRestored_ = false;
};

// The blue of the hint texts.
QColor hintColour();

}  // namespace vorka::ui
