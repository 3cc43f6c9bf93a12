// MESSAGETABLESCREEN ("VORKA 1.5 - Message Table"): the program's main window. It loads the
// message list as it opens, offers every command as a button, keeps one row selected while the
// list is not empty, and saves the list when it has closed (through Quit or its frame).
//
// The list is read on a thread of its own while the window is built and shown (or, at start-up,
// while the About box is up before it), so that a long list does not hold the window back; the
// rows come into the view as soon as the read ends. No
// input reaches the window before that: the first key, click or wheel turn waits for the read and
// puts the list in, and so do the commands and the save, so nothing ever acts on (or saves) a list
// that is still empty because its file had not been read yet.
#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTreeView>
#include <thread>
#include <vector>

#include "data/font_file.h"
#include "records/letter_table.h"
#include "records/records.h"
#include "ui/dialog_screen.h"
#include "ui/message_list_model.h"
#include "ui/prompter.h"
#include "ui/storage.h"
#include "ui/update_message_screen.h"

namespace vorka::ui {

class MessageListLoad;

// The update form's preview and font list over `storage`, laid out with the setup `cfg`: the
// fonts are read through `storage` as the form asks, and the font files offered are those whose
// names fit the font field. REQUIRES: `storage` outlives the form.
MessagePreviewSource previewSource(Storage& storage, const records::SetupRecord& cfg);

class MessageTableScreen : public DialogScreen {
  Q_OBJECT

 public:
  // The dialog units the filter strip adds below the window's own controls.
  static constexpr int kFilterUnits = 14;

  // Starts loading the message list from `storage` (see above), or taking it from `ahead`, a
  // load started before the window. `cfg` is the global setup record. REQUIRES: nothing else uses
  // `storage` until the load has ended (any input and every command waits for it); `ahead`, when
  // given, was started on `storage` and outlives the load.
  MessageTableScreen(QWidget* parent, Prompter& prompter, Storage& storage, records::SetupRecord& cfg,
                     MessageListLoad* ahead = nullptr);

  // Shows the window until the user quits, then saves the message list.
  void run();
  // Saves the message list (closing step of run()), once it has been loaded.
  void saveList();
  // Waits for the load if it has not ended, puts its list into the view with the first row
  // selected and shows its notices. Does nothing once done.
  void finishLoading();
  // Whether the loaded list is in the view.
  bool listLoaded() const { return !loading_; }

  // The list, loaded (see finishLoading).
  MessageListModel& list() {
    finishLoading();
    return model_;
  }
  // The list position (0-based) of the selected row, whatever the view's order and filter;
  // -1 when no row is shown.
  int selectedRow() const;
  // The view over the list: filtered by the filter field, sorted by a header click.
  const QSortFilterProxyModel& view() const { return *proxy_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void afterLayout() override;
  // Insert, Delete and Enter on the list.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void selectRow(int row);
  void keepSelection();
  void updateButtons();
  void runUpdate(UpdateRequest request);
  void generateSelected();
  void sortBy(int section);

  Prompter& prompter_;
  Storage& storage_;
  records::SetupRecord& cfg_;
  MessageListModel model_;
  records::MessageRecord workingCopy_;
  records::LetterTable letterTable_;
  // The font file name of the font edit window, kept between its runs.
  data::FontFileName fontFileName_;
  generation::GenerationState generationState_;

  QSortFilterProxyModel* proxy_ = nullptr;
  int sortColumn_ = -1;  // -1: the list's own order
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
  QTreeView* listView_ = nullptr;
  QLineEdit* filter_ = nullptr;
  QPushButton* editButton_ = nullptr;
  QPushButton* deleteButton_ = nullptr;
  QPushButton* duplicateButton_ = nullptr;
  QPushButton* generateButton_ = nullptr;

  // The load: its result waits here until finishLoading takes it.
  bool loading_ = true;
  std::vector<records::MessageRecord> loadedList_;
  data::Outcome loadOutcome_;
  QObject* inputGate_ = nullptr;  // holds input back until the load has ended
  std::jthread loader_;           // last: joined before the members it fills are destroyed
};

}  // namespace vorka::ui
