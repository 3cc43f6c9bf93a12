// FONTEDITWINDOW ("UNTITLED - Font Edit"): the window in which the user draws a font letter by
// letter on a 4 x 5 grid, loads and saves font files, starts a new font and clears a letter. It
// holds one font at a time, the editor letter table plus the font file name, and asks before a
// command would discard changes no save has written.
#pragma once

#include <array>
#include <optional>

#include "data/editor_letter_table.h"
#include "data/font_file.h"
#include "data/unsaved_changes.h"
#include "platform/file_system.h"
#include "records/fixed_text.h"
#include "ui/banner_view.h"
#include "ui/dialog_screen.h"
#include "ui/font_edit_cells.h"
#include "ui/prompter.h"

namespace vorka::ui {

class FontEditWindow : public DialogScreen {
  Q_OBJECT

 public:
  static constexpr int kPaletteSize = 69;
  // The letters of the palette, row by row, left to right.
  static const std::array<char, kPaletteSize>& paletteLetters();

  // Font files are read and written through `fs`, relative names against its working directory.
  // `fontFileName` is the system's one font file name: blanked as the window opens, it keeps the
  // last name the window set after the window has gone.
  FontEditWindow(QWidget* parent, Prompter& prompter, platform::FileSystem& fs,
                 data::FontFileName& fontFileName);

  // FONTEDITWINDOW: shows the window modally until the quit sequence closes it.
  void run();

  // The dialog units the sample line adds below the window's own controls.
  static constexpr int kSampleUnits = 14;
  // The sample line's text for the current letter `current`.
  static std::string sampleText(char current);

  char currentLetter() const { return current_; }
  // The sample line drawn in the font as it stands, the grid's unsaved cells included.
  const BannerView& sample() const { return *sample_; }
  // The grid cell the keyboard acts on (row 1 to 4, column 1 to 5).
  int keyRow() const { return keyRow_; }
  int keyColumn() const { return keyColumn_; }
  bool hasUnsavedChanges() const { return changes_.isSet(); }
  const data::EditorLetterTable& letterTable() const { return table_; }

 protected:
  // The quit sequence answers every other way of closing the window: Escape, and the window
  // manager's own close, which QDialog turns into reject().
  void reject() override;
  // The keys of the palette and the grid panels.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class Prompt;

  // The window's routines.
  // The glyph rows of `glyph` := the grid ("X" for ink), with the column bounds rule applied.
  void drawGridInto(records::LetterRecord& glyph) const;
  void storeGlyph();
  void showGlyph();
  void markLetter(char oldLetter, char newLetter);
  void toggleCell(int row, int column);
  void chooseFontName();
  data::SaveRun saveFont();
  void saveAs();
  void loadFont();
  void newFont();
  void clearLetter();
  void quit();

  // Whether `command` may discard the edited font (the unsaved-changes prompt and its answer).
  bool mayDiscard(data::FontCommand command);
  // The file dialogs, with the working directory restored afterwards whatever they did to it.
  std::optional<QString> askForFile(bool save);
  // The palette or grid was clicked (event steps 2 and 3, then the title).
  void selectLetter(char letter);
  void cellClicked(int row, int column);
  void updateTitle();
  void redrawSample();
  bool paletteKey(int key, const QString& text);
  bool gridKey(int key, const QString& text);
  bool letterKey(const QString& text);
  void moveKeyCell(int row, int column);
  void showKeyMarks();

  PaletteCell* paletteCell(char letter) const;
  GridCell* gridCell(int row, int column) const { return grid_[(row - 1) * 5 + (column - 1)]; }

  Prompter& prompter_;
  platform::FileSystem& fs_;
  data::FontFileName& fontFileName_;
  data::EditorLetterTable table_;
  data::UnsavedChanges changes_;
  char current_ = 'A';
  bool cancelMark_ = false;
  records::FixedText<65> dialogPath_;
  bool closing_ = false;

  std::array<PaletteCell*, kPaletteSize> palette_{};
  std::array<GridCell*, 20> grid_{};
  QWidget* palettePanel_ = nullptr;
  QWidget* gridPanel_ = nullptr;
  int keyRow_ = 1;
  int keyColumn_ = 1;
  BannerView* sample_ = nullptr;
};

}  // namespace vorka::ui
