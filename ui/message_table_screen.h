// MESSAGETABLESCREEN ("VORKA 1.5 - Message Table"): the program's main window. It loads the
// message list as it opens, offers every command as a button, keeps one row selected while the
// list is not empty, and saves the list when it has closed (through Quit or its frame).
#pragma once

#include <QPushButton>
#include <QTreeView>

#include "data/font_file.h"
#include "records/letter_table.h"
#include "records/records.h"
#include "ui/dialog_screen.h"
#include "ui/message_list_model.h"
#include "ui/prompter.h"
#include "ui/storage.h"
#include "ui/update_message_screen.h"

namespace vorka::ui {

class MessageTableScreen : public DialogScreen {
  Q_OBJECT

 public:
  // List positions are counted in a signed 16-bit number.
  static constexpr int kMaxMessages = 32767;

  // Loads the message list from `storage`. `cfg` is the global setup record.
  MessageTableScreen(QWidget* parent, Prompter& prompter, Storage& storage, records::SetupRecord& cfg);

  // Shows the window until the user quits, then saves the message list.
  void run();
  // Saves the message list (closing step of run()).
  void saveList();

  MessageListModel& list() { return model_; }
  // The selected row, 0-based; -1 when the list is empty.
  int selectedRow() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void afterLayout() override;

 private:
  void selectRow(int row);
  void keepSelection();
  void updateButtons();
  void runUpdate(UpdateRequest request);
  void generateSelected();

  Prompter& prompter_;
  Storage& storage_;
  records::SetupRecord& cfg_;
  MessageListModel model_;
  records::MessageRecord workingCopy_;
  records::LetterTable letterTable_;
  // The font file name of the font edit window, kept between its runs.
  data::FontFileName fontFileName_;
  generation::GenerationState generationState_;

  QTreeView* listView_ = nullptr;
  QPushButton* editButton_ = nullptr;
  QPushButton* deleteButton_ = nullptr;
  QPushButton* duplicateButton_ = nullptr;
  QPushButton* generateButton_ = nullptr;
};

}  // namespace vorka::ui
