// UPDATEMESSAGESCREEN: the modal form that adds, edits, duplicates or deletes one message of
// the message list. It fills the working copy for its request, lets the user change it (not on
// a deletion), refuses Ok while the text or the script name is blank, and then changes the
// list itself.
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <string_view>
#include <vector>

#include "generation/script_frames.h"
#include "records/letter_table.h"
#include "records/records.h"
#include "ui/banner_view.h"
#include "ui/bound_controls.h"
#include "ui/dialog_screen.h"
#include "ui/message_list_model.h"
#include "ui/prompter.h"

namespace vorka::ui {

enum class UpdateRequest { kAdd = 1, kEdit = 2, kDelete = 3, kDuplicate = 4 };

// What the form's preview and font field read: the glyphs of a font file, the setup the banner
// is laid out with, and the font files offered in the font field.
struct MessagePreviewSource {
  std::function<records::LetterTable(std::string_view fontName)> letters;
  records::SetupRecord setup = records::SetupRecord::setupDefaults();
  QStringList fonts;
};

class UpdateMessageScreen : public DialogScreen {
  Q_OBJECT

 public:
  // Opens for `request` on `row` (0-based, the selected row; ignored for kAdd). `workingCopy` is
  // the caller's working copy, refilled here. REQUIRES: for every request but kAdd,
  // 0 <= row < list.rowCount().
  // `preview` feeds the banner preview and the font field's list; without one the banner is
  // drawn without glyphs and with the setup defaults.
  UpdateMessageScreen(QWidget* parent, Prompter& prompter, MessageListModel& list,
                      records::MessageRecord& workingCopy, UpdateRequest request, int row,
                      MessagePreviewSource preview = {});

  // The dialog units the preview strip adds below the form's own controls.
  static constexpr int kPreviewUnits = 44;

  // The working copy as the controls now hold it.
  records::MessageRecord collect() const;

  // The banner preview: the still banner while nothing plays, else the frame being played.
  BannerView& preview() const { return *banner_; }
  bool playing() const { return playing_; }
  // The frames of the last "&Play" and the one on show.
  const std::vector<generation::Frame>& frames() const { return frames_; }
  int frameShown() const { return frameShown_; }
  // The timer that holds each frame for its waits.
  const QTimer& frameTimer() const { return frameTimer_; }
  // Ends the wait of the frame on show at once (what the timer does when it runs out).
  void nextFrame();

 private:
  void applyDirectionRule();
  void confirm();
  void showChart();
  void refreshPreview();
  void play();
  void stop();
  void showFrame(int index);
  const records::LetterTable& previewLetters(const records::MessageRecord& message);

  Prompter& prompter_;
  MessageListModel& list_;
  records::MessageRecord& workingCopy_;
  UpdateRequest request_;
  int row_;

  QLineEdit* messageText_;
  QLineEdit* scriptName_;
  NumberSpinBox* scrollDelay_;
  NumberSpinBox* rowDelay_;
  QComboBox* fontChoice_;
  QLineEdit* font_;  // the combo box's entry
  NumberSpinBox* messageChar_;
  QPushButton* chartButton_;
  FlagCheckBox* anonymous_;
  FlagCheckBox* oldQuake_;
  OptionGroup* scrollDirection_;
  OptionGroup* fullLineScroll_;

  MessagePreviewSource source_;
  records::LetterTable letters_;
  std::string lettersFont_;
  bool lettersRead_ = false;
  BannerView* banner_;
  QPushButton* playButton_;
  QLabel* previewNote_;
  QTimer frameTimer_;
  std::vector<generation::Frame> frames_;
  int frameShown_ = -1;
  bool playing_ = false;
};

}  // namespace vorka::ui
