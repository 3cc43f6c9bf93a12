// Drives modal windows from a test: each step waits for the next modal window to appear (the
// active modal widget changes), records its objectName in a log and acts on it, typically by
// clicking its closing button. Steps run from a timer inside the modal window's event loop.
#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>

namespace vorka::ui::testing {

class ModalDriver : public QObject {
  Q_OBJECT

 public:
  using Step = std::function<void(QWidget*)>;

  explicit ModalDriver(QStringList* log);
  // Queues an action for the next modal window that appears.
  void then(Step step);
  // True once every queued step has run.
  bool done() const { return steps_.empty(); }

 private:
  void poll();

  QStringList* log_;
  std::deque<Step> steps_;
  QPointer<QWidget> last_;
  QTimer timer_;
};

// Clicks the push button called `name` inside `window` (fails the test when it is missing).
void clickButton(QWidget* window, const char* name);

}  // namespace vorka::ui::testing
