// Controls bound to a stored number. Each shows the stored value as well as its range allows and
// gives back, unless the user changed it, exactly the value that was stored, so a number that
// a file written elsewhere holds outside the control's range survives an edit that did not touch
// it.
#pragma once

#include <QButtonGroup>
#include <QCheckBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QWidget>

namespace vorka::ui {

class NumberSpinBox : public QSpinBox {
  Q_OBJECT

 public:
  NumberSpinBox(int minimum, int maximum, QWidget* parent);
  // Shows `stored` (clamped to the range) and forgets any earlier change.
  void bind(int stored);
  // The stored value, or the shown one once the user has changed it.
  int result() const { return touched_ ? value() : stored_; }

 private:
  int stored_ = 0;
  bool touched_ = false;
};

// A check box bound to 1 (ticked) and 0. A stored value other than 0 and 1 shows unticked and
// is given back unchanged while the box is not clicked.
class FlagCheckBox : public QCheckBox {
  Q_OBJECT

 public:
  FlagCheckBox(const QString& text, QWidget* parent);
  void bind(int stored);
  int result() const { return touched_ ? (isChecked() ? 1 : 0) : stored_; }

 private:
  int stored_ = 0;
  bool touched_ = false;
};

// An option group: a panel of radio buttons numbered from 1, bound to the number of the chosen
// one. A stored number without a radio leaves every radio unchosen and is given back unchanged
// until the user picks one.
class OptionGroup : public QWidget {
  Q_OBJECT

 public:
  explicit OptionGroup(QWidget* parent);
  // Adds the radio numbered count() + 1; it becomes a child of the group.
  QRadioButton* addOption(const QString& text);
  int count() const { return static_cast<int>(group_.buttons().size()); }
  QRadioButton* option(int number) const { return qobject_cast<QRadioButton*>(group_.button(number)); }

  void bind(int stored);
  // Chooses `number` as if the user had picked it, without emitting picked().
  void force(int number);
  int result() const { return touched_ ? group_.checkedId() : stored_; }

 signals:
  // The user picked a radio.
  void picked(int number);

 private:
  QButtonGroup group_;
  int stored_ = 0;
  bool touched_ = false;
  bool binding_ = false;
};

}  // namespace vorka::ui
