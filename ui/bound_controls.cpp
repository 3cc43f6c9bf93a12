// Number-bound spin boxes, check boxes and option groups.
#include "ui/bound_controls.h"

#include <QSignalBlocker>

namespace vorka::ui {

// Binds widgets to integers by keeping the stored number beside a touched flag that change signals
// set. Binding clears the flag, so its own update of the widget must not count as an edit: the
// spin box and check box block their signals, while the option group raises binding_ for its
// handler to test.
NumberSpinBox::NumberSpinBox(int minimum, int maximum, QWidget* parent) : QSpinBox(parent) {
  setRange(minimum, maximum);
  setSingleStep(1);
  setAccelerated(true);
  connect(this, &QSpinBox::valueChanged, this, [this] { touched_ = true; });
}

void NumberSpinBox::bind(int stored) {
  const QSignalBlocker blocker(this);
  stored_ = stored;
  touched_ = false;
  // With a range of 0 to 10, a stored 12 shows as 10 while result() still gives 12.
  setValue(stored);
}

FlagCheckBox::FlagCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {
  connect(this, &QCheckBox::toggled, this, [this] { touched_ = true; });
}

void FlagCheckBox::bind(int stored) {
  const QSignalBlocker blocker(this);
  stored_ = stored;
  touched_ = false;
  setChecked(stored == 1);
}

OptionGroup::OptionGroup(QWidget* parent) : QWidget(parent) {
  group_.setExclusive(true);
  connect(&group_, &QButtonGroup::idToggled, this, [this](int number, bool checked) {
    // Switching radios toggles two buttons; only the newly checked one counts, so picked() is
    // emitted once.
    if (!checked || binding_) return;
    touched_ = true;
    emit picked(number);
  });
}

QRadioButton* OptionGroup::addOption(const QString& text) {
  auto* radio = new QRadioButton(text, this);
  group_.addButton(radio, count() + 1);
  return radio;
}

void OptionGroup::bind(int stored) {
  binding_ = true;
  stored_ = stored;
  touched_ = false;
  // An exclusive group keeps one button checked; lifting exclusivity lets every radio go.
  group_.setExclusive(false);
  for (QAbstractButton* button : group_.buttons()) button->setChecked(group_.id(button) == stored);
  group_.setExclusive(true);
  binding_ = false;
}

void OptionGroup::force(int number) {
  binding_ = true;
  if (QAbstractButton* button = group_.button(number)) button->setChecked(true);
  // Set even when no radio has this number, so result() returns it either way.
  stored_ = number;
  touched_ = false;
  binding_ = false;
}

}  // namespace vorka::ui
