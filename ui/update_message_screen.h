// UPDATEMESSAGESCREEN: the modal form that adds, edits, duplicates or deletes one message of
// the message list. It fills the working copy for its request, lets the user change it (not on
// a deletion), refuses Ok while the text or the script name is blank, and then changes the
// list itself.
#pragma once

#include <QLineEdit>
#include <QPushButton>

#include "records/records.h"
#include "ui/bound_controls.h"
#include "ui/dialog_screen.h"
#include "ui/message_list_model.h"
#include "ui/prompter.h"

namespace vorka::ui {

enum class UpdateRequest { kAdd = 1, kEdit = 2, kDelete = 3, kDuplicate = 4 };

class UpdateMessageScreen : public DialogScreen {
  Q_OBJECT

 public:
  // Opens for `request` on `row` (0-based, the selected row; ignored for kAdd). `workingCopy` is
  // the caller's working copy, refilled here. REQUIRES: for every request but kAdd,
  // 0 <= row < list.rowCount().
  UpdateMessageScreen(QWidget* parent, Prompter& prompter, MessageListModel& list,
                      records::MessageRecord& workingCopy, UpdateRequest request, int row);

  // The working copy as the controls now hold it.
  records::MessageRecord collect() const;

 private:
  void applyDirectionRule();
  void confirm();
  void showChart();

  Prompter& prompter_;
  MessageListModel& list_;
  records::MessageRecord& workingCopy_;
  UpdateRequest request_;
  int row_;

  QLineEdit* messageText_;
  QLineEdit* scriptName_;
  NumberSpinBox* scrollDelay_;
  NumberSpinBox* rowDelay_;
  QLineEdit* font_;
  NumberSpinBox* messageChar_;
  QPushButton* chartButton_;
  FlagCheckBox* anonymous_;
  FlagCheckBox* oldQuake_;
  OptionGroup* scrollDirection_;
  OptionGroup* fullLineScroll_;
};

}  // namespace vorka::ui
