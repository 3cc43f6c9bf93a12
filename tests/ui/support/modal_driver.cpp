// The modal window driver.
#include "modal_driver.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

namespace vorka::ui::testing {

// The poll timer starts here and nothing in this class stops it, so steps can be queued before or
// after a window opens.
ModalDriver::ModalDriver(QStringList* log) : log_(log) {
  timer_.setInterval(5);
  connect(&timer_, &QTimer::timeout, this, &ModalDriver::poll);
  timer_.start();
}

void ModalDriver::then(Step step) {
  steps_.push_back(std::move(step));
}

void ModalDriver::poll() {
  QWidget* modal = QApplication::activeModalWidget();
  // A window already handled is skipped through last_, so one step is spent per window; with no
  // step left, a new window is neither logged nor closed.
  if (!modal || modal == last_ || steps_.empty() || !modal->isVisible()) return;
  last_ = modal;
  if (log_) log_->append(modal->objectName());
  Step step = std::move(steps_.front());
  steps_.pop_front();
  step(modal);
}

void clickButton(QWidget* window, const char* name) {
  auto* button = window->findChild<QPushButton*>(QLatin1String(name));
  QVERIFY2(button, name);
  QTest::mouseClick(button, Qt::LeftButton);
}

}  // namespace vorka::ui::testing
