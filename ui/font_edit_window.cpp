// The font edit window: its layout, its routines and the order in which its commands run them.
#include "ui/font_edit_window.h"

#include <QDir>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "data/font_text.h"
#include "generation/render.h"
#include "platform/errors.h"
#include "ui/window_memory.h"

namespace vorka::ui {
namespace {

// The letter shown when the window opens and again after New Font.
constexpr char kFirstLetter = 'A';
constexpr int kRows = 4;
constexpr int kColumns = 5;
// Up and Down in the palette move by this many letters, so it must agree with the 13 used where
// the palette cells are placed.
constexpr int kPaletteColumns = 13;
const QString kFontDialog = QStringLiteral("fontFiles");  // the folder both font dialogs share
constexpr int kSampleCellPixels = 4;
constexpr std::uint8_t kSampleInk = 11;  // the message character of a new message

QPushButton* commandButton(QWidget* parent, const QString& text, const char* name) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QLatin1String(name));
  // Push buttons in a QDialog are auto-default unless told otherwise; without this, Enter could
  // trigger a command while the user is drawing.
  button->setAutoDefault(false);
  return button;
}

// The path as the font file name holds it: the bytes the operating system uses, with its own
// separators (Qt's dialogs give "/" on Windows too).
std::string pathBytes(const QString& path) {
  return QDir::toNativeSeparators(path).toLocal8Bit().toStdString();
}

// The reverse of pathBytes. The length is passed on because a string_view need not end in a null
// byte.
QString pathText(std::string_view bytes) {
  return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QString noticeOf(const data::Outcome& outcome) {
  return QString::fromLocal8Bit(outcome.notice.data(), static_cast<qsizetype>(outcome.notice.size()));
}

}  // namespace

// ASKTOSAVE through the window's prompter. The exclamation icon of Load Font and New Font is the
// warning icon of the message boxes.
class FontEditWindow::Prompt : public data::SaveChangesPrompt {
 public:
  Prompt(Prompter& prompter, QWidget* parent) : prompter_(prompter), parent_(parent) {}

  // Only an explicit Yes or No is passed on as such; whatever else the prompter returns counts as
  // Cancel, the answer that leaves the font as it is.
  data::SaveAnswer askToSave(data::PromptIcon icon) override {
    const MessageBoxRequest request{
        QString::fromLatin1(data::kSaveChangesCaption.data(), data::kSaveChangesCaption.size()),
        QString::fromLatin1(data::kSaveChangesText.data(), data::kSaveChangesText.size()),
        icon == data::PromptIcon::kInformation ? PromptIcon::kInformation : PromptIcon::kWarning,
        {PromptButton::kYes, PromptButton::kNo, PromptButton::kCancel},
        PromptButton::kYes};
    switch (prompter_.ask(parent_, request)) {
      case PromptButton::kYes:
        return data::SaveAnswer::kYes;
      case PromptButton::kNo:
        return data::SaveAnswer::kNo;
      default:
        return data::SaveAnswer::kCancel;
    }
  }

 private:
  Prompter& prompter_;
  QWidget* parent_;
};

// The order is that of the screen, 13 letters to a row, and the arrow keys count in it. Moving an
// entry therefore moves its cell and changes what the keys reach. The space stands at index 27 - 1
// = 26, the start of the third row.
const std::array<char, FontEditWindow::kPaletteSize>& FontEditWindow::paletteLetters() {
  static const std::array<char, kPaletteSize> letters{
      'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I',  'J', 'K', 'L', 'M',  //
      'N', 'O', 'P', 'Q', 'R', 'S', 'T', 'U', 'V',  'W', 'X', 'Y', 'Z',  //
      ' ', '1', '2', '3', '4', '5', '6', '7', '8',  '9', '0', '(', ')',  //
      '{', '}', '[', ']', '<', '>', '~', '`', '!',  '@', '#', '$', '%',  //
      '^', '&', '*', '-', '_', '+', '=', '|', '\\', ':', ';', '"', '\'', ',', '.', '?', '/'};
  return letters;
}

// Builds the window in the order its parts depend on: the panels first, then the buttons, the
// cells and the sample line, and last the first letter's drawing, which needs all of them.
// `fontFileName` is the caller's object, held by reference, so what the window assigns to it
// outlives the window.
FontEditWindow::FontEditWindow(QWidget* parent, Prompter& prompter, platform::FileSystem& fs,
                               data::FontFileName& fontFileName)
    : DialogScreen(parent, {.pointSize = 8, .widthUnits = 316, .heightUnits = 92 + kSampleUnits}),
      prompter_(prompter),
      fs_(fs),
      fontFileName_(fontFileName) {
  setObjectName(QStringLiteral("FONTEDITWINDOW"));
  // A title bar without system menu or close box: the window closes through Quit.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

  // Opening, step 1.
  current_ = kFirstLetter;
  changes_.clear();
  cancelMark_ = false;
  dialogPath_ = "";
  table_.empty();
  fontFileName_ = "";

  // The panels behind the palette, the grid and the hints, filled with the button face so that
  // the cells stand out against the background picture.
  const auto panel = [this](int x, int y, int width, int height, bool edge) {
    auto* frame = new QFrame(this);
    frame->setFrameStyle(edge ? (QFrame::WinPanel | QFrame::Raised) : QFrame::NoFrame);
    QPalette colours = frame->palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Button));
    frame->setPalette(colours);
    frame->setAutoFillBackground(true);
    // The cells are children of the window and not of the panel, so the stacking order alone keeps
    // them visible and clickable in front of it.
    place(frame, x, y, width, height)->lower();
    return frame;
  };
  // The palette and the grid take the keyboard focus, the palette first (the order they are
  // made in is the Tab order).
  palettePanel_ = panel(2, 2, 146, 88, true);
  palettePanel_->setObjectName(QStringLiteral("palettePanel"));
  gridPanel_ = panel(200, 9, 64, 56, true);
  gridPanel_->setObjectName(QStringLiteral("gridPanel"));
  for (QWidget* keys : {palettePanel_, gridPanel_}) {
    keys->setFocusPolicy(Qt::StrongFocus);
    // The panels are plain frames without key handling of their own; eventFilter receives their
    // key and focus events instead.
    keys->installEventFilter(this);
  }
  panel(151, 71, 161, 19, false)->setObjectName(QStringLiteral("hintPanel"));
  addHint(QStringLiteral("Select a letter on the left to Edit"), 185, 72)
      ->setObjectName(QStringLiteral("hint1"));
  addHint(QStringLiteral("Click on the boxes to turn ON or OFF the square"), 155, 80)
      ->setObjectName(QStringLiteral("hint2"));

  // One row per button. A null action marks Save Font: saveFont returns a result and so does not
  // fit the pointer type, and the grid has to be stored before it runs.
  struct Command {
    const char* text;
    const char* name;
    int x, y;
    void (FontEditWindow::*action)();
  };
  static constexpr std::array<Command, 6> kCommands{{
      {"&Load Font", "loadButton", 158, 9, &FontEditWindow::loadFont},
      {"&Save Font", "saveButton", 158, 23, nullptr},
      {"Save &as...", "saveAsButton", 158, 37, &FontEditWindow::saveAs},
      {"&New Font", "newButton", 158, 53, &FontEditWindow::newFont},
      {"Clea&r", "clearButton", 268, 9, &FontEditWindow::clearLetter},
      {"&Quit", "quitButton", 268, 53, &FontEditWindow::quit},
  }};
  for (const Command& command : kCommands) {
    QPushButton* button = place(commandButton(this, QString::fromLatin1(command.text), command.name),
                                command.x, command.y, 40, 13);
    const auto action = command.action;
    connect(button, &QPushButton::clicked, this, [this, action] {
      if (action) {
        (this->*action)();
      } else {
        // saveFont writes the table and not the grid, so the drawing on the screen must reach the
        // table first.
        storeGlyph();
        (void)saveFont();
      }
      // A command may have changed the font's name. After Quit the window is already closing and
      // its title is left alone.
      if (!closing_) updateTitle();
    });
  }

  for (int i = 0; i < kPaletteSize; ++i) {
    const char letter = paletteLetters()[static_cast<std::size_t>(i)];
    const QString label = letter == ' ' ? QString() : QString(QLatin1Char(letter));
    auto* cell = new PaletteCell(this, letter, label);
    cell->setObjectName(QStringLiteral("letter%1").arg(static_cast<int>(static_cast<unsigned char>(letter))));
    // The cells take no focus themselves; a click hands it to the panel, so the arrow keys carry
    // on from the letter just chosen.
    cell->onClick = [this, letter] {
      palettePanel_->setFocus(Qt::MouseFocusReason);
      selectLetter(letter);
    };
    // Cells are 10 x 13 units at a pitch of 11 x 14. For '1', i = 27 gives column 1 and row 2, so
    // x = 4 + 11 = 15 and y = 4 + 28 = 32.
    place(cell, 4 + 11 * (i % 13), 4 + 14 * (i / 13), 10, 13);
    palette_[static_cast<std::size_t>(i)] = cell;
  }
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      auto* cell = new GridCell(this);
      cell->setObjectName(QStringLiteral("cell%1%2").arg(row).arg(column));
      // The key cell moves to the clicked cell before the click is handled, so that the keyboard
      // continues from there.
      cell->onClick = [this, row, column] {
        gridPanel_->setFocus(Qt::MouseFocusReason);
        moveKeyCell(row, column);
        cellClicked(row, column);
      };
      // Rows and columns count from 1, the array from 0. Row 2, column 3 is placed at x = 202 + 24
      // = 226, y = 11 + 13 = 24 and stored at index 5 + 2 = 7.
      place(cell, 202 + 12 * (column - 1), 11 + 13 * (row - 1), 12, 13);
      grid_[static_cast<std::size_t>((row - 1) * kColumns + (column - 1))] = cell;
    }
  }

  // Below the window's own controls: a line of sample text in the font being edited.
  sample_ = place(new BannerView(this, kSampleCellPixels, 0), 4, 93);
  sample_->setObjectName(QStringLiteral("sample"));

  // Opening, step 3.
  markLetter(kFirstLetter, kFirstLetter);
  // Fills the grid and also draws the sample, so both must have been made by now.
  showGlyph();
  updateTitle();
}

// Blocks in the modal loop until quit() accepts the dialog.
void FontEditWindow::run() {
  exec();
}

// Returns null for a byte that has no cell in the palette; markLetter relies on that.
PaletteCell* FontEditWindow::paletteCell(char letter) const {
  for (PaletteCell* cell : palette_) {
    if (cell->letter() == letter) return cell;
  }
  return nullptr;
}

// Turns the grid into the four text rows of `glyph`, 'X' for ink and a blank otherwise: ink in
// columns 2 and 4 gives " X X ". LETTER is not touched, so the caller must have set it or set it
// itself.
void FontEditWindow::drawGridInto(records::LetterRecord& glyph) const {
  records::FixedText<5>* rows[kRows] = {&glyph.ROW1, &glyph.ROW2, &glyph.ROW3, &glyph.ROW4};
  for (int row = 1; row <= kRows; ++row) {
    std::string text(kColumns, ' ');
    for (int column = 1; column <= kColumns; ++column) {
      if (gridCell(row, column)->isFilled()) text[static_cast<std::size_t>(column - 1)] = 'X';
    }
    *rows[row - 1] = text;
  }
  // The bounds are taken from the rows just written, so this has to come after the loop.
  const data::ColumnBounds bounds = data::columnBounds(glyph);
  glyph.STARTCOL = bounds.start;
  glyph.ENDCOL = bounds.end;
}

// Between calls the grid is the working copy: toggling a cell changes the grid but not the table.
// Whatever reads the table for good, such as a save, or replaces the grid, such as a change of
// letter, needs this call first.
void FontEditWindow::storeGlyph() {
  table_.ensureLetter(current_);
  drawGridInto(table_.buffer());
  table_.replace();
}

// Overwrites the grid with the table's record of the current letter. Changes in the grid that
// storeGlyph has not yet stored are lost.
void FontEditWindow::showGlyph() {
  table_.ensureLetter(current_);
  const records::LetterRecord& buffer = table_.buffer();
  for (int row = 1; row <= kRows; ++row) {
    const std::string_view text = buffer.row(row).view();
    for (int column = 1; column <= kColumns; ++column) {
      // Any character but a blank counts as ink, while drawGridInto writes only 'X'; a row holding
      // "#" therefore comes back as "X" once it is stored.
      gridCell(row, column)->setFilled(text[static_cast<std::size_t>(column - 1)] != ' ');
    }
  }
  redrawSample();
}

// The old cell is raised before the new one is sunk, so passing the same letter twice leaves it
// sunken. The key mark follows current_, which the caller must already have changed.
void FontEditWindow::markLetter(char oldLetter, char newLetter) {
  if (PaletteCell* cell = paletteCell(oldLetter)) cell->setSunken(false);
  if (PaletteCell* cell = paletteCell(newLetter)) cell->setSunken(true);
  showKeyMarks();
}

void FontEditWindow::toggleCell(int row, int column) {
  GridCell* cell = gridCell(row, column);
  cell->setFilled(!cell->isFilled());
  redrawSample();
}

// For 'A' this gives "QUAKE 1234 AAA", so the letter being edited is always part of the sample.
std::string FontEditWindow::sampleText(char current) {
  return "QUAKE 1234 " + std::string(3, current);
}

void FontEditWindow::redrawSample() {
  if (!sample_) return;
  // The table as it stands, with the current letter as the grid shows it.
  std::vector<records::LetterRecord> rows;
  // The stored record of the current letter is left out because the one drawn from the grid takes
  // its place. The sample thus follows each click while the table stays as it was.
  for (const records::LetterRecord& entry : table_.entries()) {
    if (entry.LETTER.view()[0] != current_) rows.push_back(entry);
  }
  records::LetterRecord drawn;
  drawn.clear();
  drawn.LETTER = std::string_view(&current_, 1);
  drawGridInto(drawn);
  rows.push_back(drawn);
  generation::GenerationState state;
  // Rendered into a local state, of which only the display rows are used.
  generation::renderText(state, records::LetterTable(rows), sampleText(current_), kSampleInk);
  sample_->showFrame(state.displayRows);
}

// Handles the keys of the two panels and leaves other watched objects to the base class. Focus
// changes redraw the key marks but are not consumed, so the panel still receives them.
bool FontEditWindow::eventFilter(QObject* watched, QEvent* event) {
  const bool palette = watched == palettePanel_;
  if (!palette && watched != gridPanel_) return DialogScreen::eventFilter(watched, event);
  if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) showKeyMarks();
  if (event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  // Alt and Ctrl keys are the buttons' mnemonics and the window's shortcuts.
  if (key->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) return false;
  const bool used = palette ? paletteKey(key->key(), key->text()) : gridKey(key->key(), key->text());
  if (used) updateTitle();
  // True consumes the key. An unused one, such as Tab or Enter, goes on to the panel and the
  // dialog.
  return used;
}

// Arrow keys move through the palette as one list: Right from 'M' (index 12) gives 'N' (13), and
// Up from 'N' gives 'A' (0).
bool FontEditWindow::paletteKey(int key, const QString& text) {
  const auto& letters = paletteLetters();
  const auto at = std::find(letters.begin(), letters.end(), current_);
  const int index = at == letters.end() ? 0 : static_cast<int>(at - letters.begin());
  int next = -1;
  switch (key) {
    case Qt::Key_Left:
      next = index - 1;
      break;
    case Qt::Key_Right:
      next = index + 1;
      break;
    case Qt::Key_Up:
      next = index - kPaletteColumns;
      break;
    case Qt::Key_Down:
      next = index + kPaletteColumns;
      break;
    default:
      return letterKey(text);  // in the palette Space is the space letter
  }
  // A step off either end is ignored, as with Left from 'A', where next is -1. The key still
  // counts as used.
  if (next >= 0 && next < kPaletteSize) selectLetter(letters[static_cast<std::size_t>(next)]);
  return true;
}

// Arrows move the key cell, and Space acts as a click on it, change flag included. A typed palette
// letter switches the letter being edited while the focus stays in the grid.
bool FontEditWindow::gridKey(int key, const QString& text) {
  switch (key) {
    case Qt::Key_Left:
      moveKeyCell(keyRow_, keyColumn_ - 1);
      return true;
    case Qt::Key_Right:
      moveKeyCell(keyRow_, keyColumn_ + 1);
      return true;
    case Qt::Key_Up:
      moveKeyCell(keyRow_ - 1, keyColumn_);
      return true;
    case Qt::Key_Down:
      moveKeyCell(keyRow_ + 1, keyColumn_);
      return true;
    case Qt::Key_Space:
      cellClicked(keyRow_, keyColumn_);
      return true;
    default:
      return letterKey(text);
  }
}

bool FontEditWindow::letterKey(const QString& text) {
  // A key of a palette letter selects it; a lower-case letter stands for its capital.
  if (text.size() != 1 || text[0].unicode() > 0x7E) return false;
  // The check above lets only ASCII through, so the upper-case letter fits a char: 'q' becomes
  // 'Q', and '(' stays as it is.
  const char typed = static_cast<char>(text[0].toUpper().unicode());
  const auto& letters = paletteLetters();
  if (std::find(letters.begin(), letters.end(), typed) == letters.end()) return false;
  selectLetter(typed);
  return true;
}

// Clamping stops the key cell at the edges: Left in column 1 stays in column 1 and does not wrap
// to the row above.
void FontEditWindow::moveKeyCell(int row, int column) {
  keyRow_ = std::clamp(row, 1, kRows);
  keyColumn_ = std::clamp(column, 1, kColumns);
  showKeyMarks();
}

// A mark needs its panel to have the focus, so the palette and the grid never show one at the same
// time.
void FontEditWindow::showKeyMarks() {
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      if (GridCell* cell = gridCell(row, column))
        cell->setKeyMark(gridPanel_->hasFocus() && row == keyRow_ && column == keyColumn_);
    }
  }
  for (PaletteCell* cell : palette_) {
    if (cell) cell->setKeyMark(palettePanel_->hasFocus() && cell->letter() == current_);
  }
}

// Shows the open or save dialog and returns nothing if the user cancels. Choosing a file changes
// neither fontFileName_ nor dialogPath_; that is left to the caller.
std::optional<QString> FontEditWindow::askForFile(bool save) {
  // The directory is kept in full, whatever its length, so that relative font names always
  // resolve against the directory the user started from.
  std::string saved;
  const bool haveSaved = fs_.currentDirectory(&saved) == kOk;
  // Before this window has chosen a file, the dialog opens in the folder chosen last time.
  const QString initial =
      dialogPath_.blank() ? lastDialogFolder(kFontDialog) : pathText(dialogPath_.clipped());
  const FileDialogRequest request{
      save ? QStringLiteral("Save Font as...") : QStringLiteral("Choose Font File to Load"),
      QStringLiteral("Font"), QStringLiteral("*.FNT"), initial, save ? QStringLiteral("FNT") : QString()};
  std::optional<QString> chosen =
      save ? prompter_.saveFile(this, request) : prompter_.openFile(this, request);
  // A file dialog can change the current directory, so it is put back after a cancel as well as
  // after a choice.
  if (haveSaved) (void)fs_.setCurrentDirectory(saved);
  if (chosen) rememberDialogFolder(kFontDialog, *chosen);
  return chosen;
}

// Asks for a name and, if the name rule accepts it, sets fontFileName_ and dialogPath_. A cancel
// and a refused name both end in cancelMark_, which is the only way the caller learns of them; the
// refusal is also shown to the user.
void FontEditWindow::chooseFontName() {
  const std::optional<QString> chosen = askForFile(true);
  if (!chosen) {
    cancelMark_ = true;
    return;
  }
  const std::string path = pathBytes(*chosen);
  std::string refusal;
  if (data::applyFontNameRule(path, &fontFileName_, &refusal) != kOk) {
    prompter_.warn(this, QStringLiteral("Font not saved."), pathText(refusal));
    cancelMark_ = true;
    return;
  }
  // A path too long for the dialog path is offered again as the name it gave.
  dialogPath_ = path.size() <= dialogPath_.size() ? std::string_view(path) : fontFileName_.clipped();
}

data::SaveRun FontEditWindow::saveFont() {
  cancelMark_ = false;
  if (fontFileName_.blank()) {
    chooseFontName();
    if (cancelMark_) return data::SaveRun::kCancelled;
  }
  bool durable = false;
  const data::Outcome written = data::writeFontFile(fs_, fontFileName_, table_, &durable);
  if (!durable) {
    // The flag stays set: the font on the screen is still the only copy of the changes.
    prompter_.warn(this, QStringLiteral("Font not saved."), noticeOf(written));
    return data::SaveRun::kFailed;
  }
  // A failure after the commit: the font is in the file, which the save's own access completed or
  // its next open completes.
  if (!written.ok()) {
    prompter_.warn(
        this,
        written.completed ? QStringLiteral("Font file saved.") : QStringLiteral("Font file not completed."),
        noticeOf(written));
  }
  changes_.clear();
  return data::SaveRun::kSaved;
}

void FontEditWindow::saveAs() {
  // The drawing goes into the table before the dialog opens, so it is there even if the user
  // cancels.
  storeGlyph();
  chooseFontName();
  if (!cancelMark_) (void)saveFont();
}

// Every command that drops the font on the screen goes through here first. False means the command
// must stop without having changed anything further. A name dialog can open inside this call, when
// the user answers Yes for a font without a name.
bool FontEditWindow::mayDiscard(data::FontCommand command) {
  cancelMark_ = false;
  Prompt prompt(prompter_, this);
  // The save runs only if the data layer calls back for it, and it stores the grid first so that
  // the latest drawing is included.
  const bool goOn = data::mayDiscardFont(command, changes_, fontFileName_.blank(), prompt, [this] {
    storeGlyph();
    return saveFont();
  });
  if (!goOn) cancelMark_ = true;
  return goOn;
}

// Settles the changes to the present font before asking for a new file. Until the path has passed
// the length check, neither the name nor the table is touched, so a cancel or a path that is too
// long leaves the font on the screen.
void FontEditWindow::loadFont() {
  if (!mayDiscard(data::FontCommand::kLoadFont)) return;
  const std::optional<QString> chosen = askForFile(false);
  if (!chosen) return;
  const std::string path = pathBytes(*chosen);
  // The length is in bytes of the local encoding and not in letters: under UTF-8 an accented
  // letter counts as two.
  if (path.size() > fontFileName_.size()) {
    prompter_.warn(
        this, QStringLiteral("Font not loaded."),
        QStringLiteral("The path %1 is longer than %2 characters. Move the font to a shorter path.")
            .arg(*chosen)
            .arg(fontFileName_.size()));
    return;
  }
  dialogPath_ = path;
  fontFileName_ = path;
  data::FontLoad how = data::FontLoad::kLoaded;
  // The name is passed by pointer, so reading may change it as well as the table.
  const data::Outcome read = data::readFontFile(fs_, &fontFileName_, &table_, &how);
  if (how != data::FontLoad::kLoaded) {
    prompter_.warn(this,
                   how == data::FontLoad::kFailed ? QStringLiteral("Font not loaded.")
                                                  : QStringLiteral("Font partly loaded."),
                   noticeOf(read));
  }
  // A font that could not be opened counts as a cancelled load, except that the table is empty
  // now: the grid shows what the table holds, and the flag keeps its value.
  if (how != data::FontLoad::kFailed) changes_.clear();
  // The letter stays the same across a load. The grid still holds the former font's drawing until
  // showGlyph, so storeGlyph must not run between the read and that call, or the old drawing would
  // end up in the new font.
  markLetter(current_, current_);
  showGlyph();
}

// The table is emptied first and the grid then refilled from it. selectLetter would not do here:
// it stores the grid before it switches, which would put the old drawing into the empty table.
void FontEditWindow::newFont() {
  if (!mayDiscard(data::FontCommand::kNewFont)) return;
  table_.empty();
  const char left = current_;
  current_ = kFirstLetter;
  markLetter(left, kFirstLetter);
  showGlyph();
  fontFileName_ = "";
}

void FontEditWindow::clearLetter() {
  table_.ensureLetter(current_);
  records::LetterRecord& buffer = table_.buffer();
  // clear() wipes the letter along with the rows, so it is kept aside and put back; without it the
  // record would no longer belong to the current letter.
  const records::FixedText<1> letter = buffer.LETTER;
  buffer.clear();
  buffer.LETTER = letter;
  table_.replace();
  // The grid still shows the old drawing; unless it is refreshed, the next storeGlyph would undo
  // the clearing.
  showGlyph();
}

// Does nothing if the user cancels, and the window stays open. Ending through accept() and not
// reject() matters, because reject() leads back here.
void FontEditWindow::quit() {
  if (!mayDiscard(data::FontCommand::kQuit)) return;
  // Set before the dialog closes, for the button handler that is still running and checks it on
  // return.
  closing_ = true;
  table_.empty();
  accept();
}

// QDialog calls this for Escape and for a close request. Sending both through quit() makes them
// ask about unsaved changes just as the button does.
void FontEditWindow::reject() {
  quit();
}

// Selecting the current letter again neither stores nor reloads it, so the drawing in the grid is
// kept.
void FontEditWindow::selectLetter(char letter) {
  if (letter != current_) {
    // Must run while current_ is still the old letter. Going from 'A' to 'B', the grid is stored
    // as 'A', then current_ becomes 'B' and showGlyph loads that letter; storing later would write
    // the drawing of 'A' over 'B'.
    storeGlyph();
    const char left = current_;
    current_ = letter;
    markLetter(left, current_);
    showGlyph();
  }
  updateTitle();
}

// Shared by the mouse and the Space key. The change flag is set on each click, even one that turns
// a cell back to what it was.
void FontEditWindow::cellClicked(int row, int column) {
  changes_.set();
  toggleCell(row, column);
  updateTitle();
}

// Called after commands, clicks and used keys, so the title keeps up with fontFileName_ without
// each place that sets the name having to do it.
void FontEditWindow::updateTitle() {
  setWindowTitle(fontFileName_.blank() ? QStringLiteral("UNTITLED - Font Edit")
                                       : pathText(fontFileName_.clipped()) + QStringLiteral(" - Font Edit"));
}

}  // namespace vorka::ui
