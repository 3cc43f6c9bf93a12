// SETUPSCREEN ("Setup VORKA"): edits the setup record. On OK the global setup record takes the
// window's values (the script directory always ending in a separator) and the setup file is
// rewritten with it; NAMESCRIPT and the reserved fields pass through unchanged. Without a stored
// setup the script directory starts as the folder of an installed Quake engine, or the program's
// own script folder when none is found; "Browse..." chooses a folder in a directory dialog.
#pragma once

#include <QLabel>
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
  // A Linux directory (one that starts with a slash) uses slashes throughout: its backslashes,
  // which the program reads as separators anyway, become slashes and a slash is appended.
  static records::FixedText<64> withTrailingSeparator(const records::FixedText<64>& directory);

 private:
  void confirm();
  void browse();

  // The program's own script folder, when it is the default shown (it is made on OK).
  std::string ownFolder_;

  Prompter& prompter_;
  Storage& storage_;
  records::SetupRecord& cfg_;
  records::SetupRecord workingCopy_;

  QLineEdit* directory_;
  QLabel* folderNote_ = nullptr;
  NumberSpinBox* nameLength_;
  NumberSpinBox* messageChar_;
  NumberSpinBox* maxLines_;
};

}  // namespace vorka::ui
