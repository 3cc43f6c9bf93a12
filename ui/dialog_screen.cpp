// Placement in dialog units, background, captions and the status bar of the program's windows.
#include "ui/dialog_screen.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>

#include "ui/pictures.h"
#include "ui/window_memory.h"

namespace vorka::ui {

QColor hintColour() {
  return QColor(0, 0, 255);
}

DialogScreen::DialogScreen(QWidget* parent, const Options& options)
    : QDialog(parent), options_(options), units_(dialogFont(options.pointSize)) {
  setFont(dialogFont(options.pointSize));
  units_ = DialogUnits(font());
  setWindowIcon(programIcon());
  setModal(true);
  if (options_.background) background_ = picture(QStringLiteral("BGRND_BMP"));
  if (options_.statusBar) {
    statusBar_ = new QStatusBar(this);
    statusBar_->setObjectName(QStringLiteral("statusBar"));
    statusBar_->setSizeGripEnabled(false);
    focusConnection_ = connect(qApp, &QApplication::focusChanged, this,
                               [this](QWidget*, QWidget* now) { showStatusOf(now); });
  }
  relayout();
}

// The size a control takes when the layout leaves it to its text. A push button is as wide as
// its text with a margin of five units on each side and fourteen units high, the usual button
// of these layouts; the style's own minimum button width would push some of them past the
// window's edge.
QSize DialogScreen::naturalSize(QWidget* control) const {
  if (auto* button = qobject_cast<QPushButton*>(control)) {
    QString text = button->text();
    text.remove(QLatin1Char('&'));
    return {button->fontMetrics().horizontalAdvance(text) + units_.x(10), units_.y(14)};
  }
  return control->sizeHint();
}

// Focus moves while the children are destroyed; by then this is no longer a DialogScreen.
DialogScreen::~DialogScreen() {
  disconnect(focusConnection_);
}

void DialogScreen::setVisible(bool visible) {
  if (visible && !placeRestored_) {
    // Before the first show, so that the toolkit's own placing (over the parent) gives way.
    placeRestored_ = true;
    restoreWindowPlace(this);
  }
  if (!visible && isVisible()) rememberWindowPlace(this);
  QDialog::setVisible(visible);
}

void DialogScreen::placeWidget(QWidget* control, int x, int y, int width, int height) {
  placements_.push_back({control, x, y, width, height});
  relayout();
}

void DialogScreen::setStatusText(QWidget* control, const QString& text) {
  statusTexts_.insert(control, text);
}

QLabel* DialogScreen::addPrompt(const QString& text, QWidget* buddy, int x, int y) {
  auto* label = new QLabel(text, this);
  label->setBuddy(buddy);
  return place(label, x, y);
}

QLabel* DialogScreen::addHint(const QString& text, int x, int y) {
  auto* label = new QLabel(text, this);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, hintColour());
  label->setPalette(palette);
  return place(label, x, y);
}

QFrame* DialogScreen::addFrame(int x, int y, int width, int height, bool raised) {
  auto* frame = new QFrame(this);
  if (raised) {
    frame->setFrameStyle(QFrame::WinPanel | QFrame::Raised);
  } else {
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);  // an etched line
  }
  frame->lower();
  return place(frame, x, y, width, height);
}

QLabel* DialogScreen::addCaption(const QString& text, int x, int y) {
  auto* label = new QLabel(text, this);
  label->setAutoFillBackground(true);
  label->setContentsMargins(1, 0, 1, 0);
  captions_.push_back(label);
  place(label, x, y)->raise();
  return label;
}

void DialogScreen::relayout() {
  units_ = DialogUnits(font());
  for (const Placement& p : placements_) {
    if (!p.control) continue;
    const QSize hint = naturalSize(p.control);
    const int left = units_.x(p.x);
    const int top = units_.y(p.y);
    const int width = p.width == kAuto ? hint.width() : units_.x(p.x + p.width) - left;
    const int height = p.height == kAuto ? hint.height() : units_.y(p.y + p.height) - top;
    // A control inside a panel (the radios of an option group) is placed relative to it.
    QPoint origin;
    if (QWidget* parent = p.control->parentWidget(); parent && parent != this)
      origin = parent->mapTo(this, QPoint());
    p.control->setGeometry(left - origin.x(), top - origin.y(), width, height);
  }
  // Captions are filled with the window's own background, aligned with it, so that the frame
  // line behind them disappears and the picture continues through them.
  for (const QPointer<QLabel>& caption : captions_) {
    if (!caption) continue;
    QPalette palette = caption->palette();
    if (background_.isNull()) {
      palette.setBrush(QPalette::Window, this->palette().brush(QPalette::Window));
    } else {
      QBrush brush(background_);
      brush.setTransform(QTransform::fromTranslate(-caption->x(), -caption->y()));
      palette.setBrush(QPalette::Window, brush);
    }
    caption->setPalette(palette);
  }
  QSize client = units_.size(options_.widthUnits, options_.heightUnits);
  if (statusBar_) {
    const int barHeight = statusBar_->sizeHint().height();
    statusBar_->setGeometry(0, client.height(), client.width(), barHeight);
    client.rheight() += barHeight;
  }
  if (client.width() > 0 && client.height() > 0) setFixedSize(client);
  afterLayout();
}

void DialogScreen::showStatusOf(QWidget* focused) {
  if (!statusBar_ || !focused || focused->window() != this) return;
  // The focus may rest on a part of a control (the line edit inside a spin box).
  for (QWidget* w = focused; w && w != this; w = w->parentWidget()) {
    const auto it = statusTexts_.constFind(w);
    if (it != statusTexts_.constEnd()) {
      statusBar_->showMessage(*it);
      return;
    }
  }
  statusBar_->clearMessage();
}

void DialogScreen::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) relayout();
  QDialog::changeEvent(event);
}

void DialogScreen::paintEvent(QPaintEvent* event) {
  if (!background_.isNull()) {
    QPainter painter(this);
    painter.drawTiledPixmap(rect(), background_);
  }
  QDialog::paintEvent(event);
}

}  // namespace vorka::ui
