// SETUPSCREEN ("Setup VORKA"): edits the setup record. On OK the global setup record takes the
// window's values (the script directory always ending in a backslash) and the setup file is
// rewritten with it; NAMESCRIPT and the reserved fields pass through unchanged.
#pragma once

#include <QLineEdit>

#include "records/records.h"
#include "ui/bound_controls.h"
#include "ui/dialog_screen.h"
#include "ui/prompter.h"
#include "ui/storage.h"

namespace vorka::ui {

class SetupScreen : public DialogScreen {
  Q_OBJECT

 public:
  // Reads the setup file into `cfg` (the global setup record) as it opens.
  SetupScreen(QWidget* parent, Prompter& prompter, Storage& storage, records::SetupRecord& cfg);

  // The script directory as OK stores it: `directory` without its trailing spaces, followed by a
  // backslash unless it already ends in a backslash or a slash, cut to the field's 64 characters.
  static records::FixedText<64> withTrailingBackslash(const records::FixedText<64>& directory);

 private:
  void confirm();

  Prompter& prompter_;
  Storage& storage_;
  records::SetupRecord& cfg_;
  records::SetupRecord workingCopy_;

  QLineEdit* directory_;
  NumberSpinBox* nameLength_;
  NumberSpinBox* messageChar_;
  NumberSpinBox* maxLines_;
};

}  // namespace vorka::ui
