// The font edit window: its layout, the glyph routines and the column bounds, the order of the
// prompts and dialogs of every command, loading and saving real font files, the refusals, and
// the ways the window closes.
#include "ui/font_edit_window.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "data/font_file.h"
#include "data/system_declarations.h"
#include "platform/errors.h"
#include "platform/fault_injecting_file_system.h"
#include "platform/file_system.h"
#include "platform/memory_file_system.h"
#include "support/modal_driver.h"
#include "support/scripted_prompter.h"
#include "tests/support/data_files.h"
#include "ui/file_storage.h"
#include "ui/glove_cursor.h"
#include "ui/memory_storage.h"
#include "ui/message_table_screen.h"

using namespace vorka;
using namespace vorka::ui;
using records::LetterRecord;

namespace {

// Logs the file dialogs beside the boxes ("open:" or "save:" and the title), and runs
// `duringDialog` while a dialog is open (a dialog that moves the working directory).
class LoggingPrompter : public ui::testing::ScriptedPrompter {
 public:
  LoggingPrompter() { log = &events; }

  std::optional<QString> openFile(QWidget* parent, const FileDialogRequest& request) override {
    events.append(QStringLiteral("open:") + request.title);
    if (duringDialog) duringDialog();
    return ScriptedPrompter::openFile(parent, request);
  }
  std::optional<QString> saveFile(QWidget* parent, const FileDialogRequest& request) override {
    events.append(QStringLiteral("save:") + request.title);
    if (duringDialog) duringDialog();
    return ScriptedPrompter::openFile(parent, request);
  }

  QStringList events;
  std::function<void()> duringDialog;
};

LetterRecord glyph(char letter, std::array<const char*, 4> rows, int start, int end) {
  LetterRecord g;
  g.LETTER = std::string_view(&letter, 1);
  g.ROW1 = rows[0];
  g.ROW2 = rows[1];
  g.ROW3 = rows[2];
  g.ROW4 = rows[3];
  g.STARTCOL = static_cast<std::uint8_t>(start);
  g.ENDCOL = static_cast<std::uint8_t>(end);
  return g;
}

QString rowsOf(const LetterRecord& g) {
  QStringList rows;
  for (int r = 1; r <= 4; ++r) rows.append(QString::fromLatin1(g.row(r).view()));
  return rows.join(QLatin1Char('|'));
}

// The window over a fresh temporary working directory on the system's files.
struct Editor {
  Editor() : Editor(platform::systemFileSystem()) {}
  explicit Editor(platform::FileSystem& fs) {
    previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    fontFileName = "LEFT.FNT";  // what an earlier run left
    window = std::make_unique<FontEditWindow>(nullptr, prompter, fs, fontFileName);
    window->show();
  }
  ~Editor() { QDir::setCurrent(previous); }

  QString path(const QString& name) const { return dir.filePath(name); }
  PaletteCell* letter(char l) const {
    return window->findChild<PaletteCell*>(
        QStringLiteral("letter%1").arg(int(static_cast<unsigned char>(l))));
  }
  GridCell* cell(int row, int column) const {
    return window->findChild<GridCell*>(QStringLiteral("cell%1%2").arg(row).arg(column));
  }
  void select(char l) { QTest::mouseClick(letter(l), Qt::LeftButton); }
  // Toggles the grid cells named "rc" (row, column).
  void draw(const QStringList& cells) {
    for (const QString& rc : cells)
      QTest::mouseClick(cell(rc[0].digitValue(), rc[1].digitValue()), Qt::LeftButton);
  }
  void press(const char* name) { ui::testing::clickButton(window.get(), name); }
  // The grid as four rows of "X" and ".", joined by "|".
  QString grid() const {
    QStringList rows;
    for (int r = 1; r <= 4; ++r) {
      QString row;
      for (int c = 1; c <= 5; ++c) row += cell(r, c)->isFilled() ? QLatin1Char('X') : QLatin1Char('.');
      rows.append(row);
    }
    return rows.join(QLatin1Char('|'));
  }
  const LetterRecord* entry(char l) const {
    for (const LetterRecord& e : window->letterTable().entries())
      if (e.LETTER.view()[0] == l) return &e;
    return nullptr;
  }
  QString title() const { return window->windowTitle(); }
  bool open() const { return window->isVisible(); }

  QTemporaryDir dir;
  QString previous;
  LoggingPrompter prompter;
  data::FontFileName fontFileName;
  std::unique_ptr<FontEditWindow> window;
};

void putFont(const QString& path, const std::vector<LetterRecord>& letters) {
  const tps::Bytes bytes =
      vorka::testing::buildDataFile(data::fontDeclaration(), vorka::testing::imagesOf(letters)).bytes;
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  QCOMPARE(file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())),
           qint64(bytes.size()));
}

// The records of the font file at `path`, in file order; fails the test when it cannot be read.
std::vector<LetterRecord> fontRecords(const QString& path) {
  std::vector<LetterRecord> letters;
  const data::TableRead read =
      data::readFontRecords(platform::systemFileSystem(), path.toStdString(), &letters);
  if (read.code != kOk) qWarning("cannot read %s: %d", qPrintable(path), read.code);
  return letters;
}

const LetterRecord* find(const std::vector<LetterRecord>& letters, char l) {
  for (const LetterRecord& e : letters)
    if (e.LETTER.view()[0] == l) return &e;
  return nullptr;
}

QString sameNumberOfCharacters(int length) {
  return QStringLiteral("/") + QString(length - 1, QLatin1Char('d'));
}

}  // namespace

class FontEditWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void layout() {
    Editor editor;
    FontEditWindow& w = *editor.window;
    QCOMPARE(editor.title(), QStringLiteral("UNTITLED - Font Edit"));
    QVERIFY(editor.fontFileName.blank());
    // The window's own layout, with the sample line below it.
    QCOMPARE(w.size(), w.units().size(316, 92 + FontEditWindow::kSampleUnits));
    QVERIFY(!(w.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(w.windowFlags() & Qt::WindowSystemMenuHint));

    const std::pair<const char*, QString> buttons[] = {
        {"loadButton", "&Load Font"}, {"saveButton", "&Save Font"}, {"saveAsButton", "Save &as..."},
        {"newButton", "&New Font"},   {"clearButton", "Clea&r"},    {"quitButton", "&Quit"}};
    for (const auto& [name, text] : buttons) QCOMPARE(w.findChild<QPushButton*>(name)->text(), text);
    QCOMPARE(w.findChild<QWidget*>("quitButton")->geometry(), w.units().rect(268, 53, 40, 13));

    // Every palette letter once, in its row and column; only the space has no label; only "A"
    // is sunken; palette and grid cells show the glove.
    const QList<PaletteCell*> cells = w.findChildren<PaletteCell*>();
    QCOMPARE(cells.size(), 69);
    for (int i = 0; i < 69; ++i) {
      const char l = FontEditWindow::paletteLetters()[std::size_t(i)];
      PaletteCell* cell = editor.letter(l);
      QVERIFY2(cell, &l);
      QCOMPARE(cell->geometry(), w.units().rect(4 + 11 * (i % 13), 4 + 14 * (i / 13), 10, 13));
      QCOMPARE(cell->label(), l == ' ' ? QString() : QString(QLatin1Char(l)));
      QCOMPARE(cell->isSunken(), l == 'A');
      QCOMPARE(cell->cursor().shape(), Qt::BitmapCursor);
    }
    QCOMPARE(editor.letter(' ')->geometry(), w.units().rect(4, 32, 10, 13));
    QCOMPARE(editor.letter('/')->geometry(), w.units().rect(37, 74, 10, 13));
    QCOMPARE(editor.cell(4, 5)->geometry(), w.units().rect(250, 50, 12, 13));
    QCOMPARE(editor.cell(1, 1)->cursor().shape(), Qt::BitmapCursor);
    QCOMPARE(editor.grid(), QStringLiteral(".....|.....|.....|....."));
    QCOMPARE(w.letterTable().size(), std::size_t{1});  // the blank "A" of SHOWGLYPH
    QCOMPARE(rowsOf(*editor.entry('A')), QStringLiteral("     |     |     |     "));
    for (const char* hint : {"hint1", "hint2"}) {
      QCOMPARE(w.findChild<QLabel*>(hint)->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    }
  }

  // The glove's source draws a cursor whose hotspot is on the glove; broken sources are refused.
  void gloveCursorSource() {
    QFile source(QStringLiteral(":/cursors/glove.txt"));
    QVERIFY(source.open(QIODevice::ReadOnly));
    const CursorPicture glove = parseCursorPicture(QString::fromUtf8(source.readAll()));
    QCOMPARE(glove.image.size(), QSize(32, 32));
    QVERIFY(qAlpha(glove.image.pixel(glove.hotspot)) == 255);
    for (const char* broken :
         {"hotspot 1 1\n..\n.", "hotspot 1 1\n..\n.z", "..\n..", "hotspot 5 0\n..\n.."}) {
      QVERIFY2(parseCursorPicture(QString::fromLatin1(broken)).image.isNull(), broken);
    }
  }

  // Leaving a letter stores the grid as "X" and spaces with the column bounds of its ink.
  void leavingALetterStoresItsGlyph_data() {
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::newRow("one cell") << QStringList{"23"} << "     |  X  |     |     " << 3 << 3;
    QTest::newRow("rows apart") << QStringList{"12", "45"} << " X   |     |     |    X" << 2 << 5;
    QTest::newRow("toggled back") << QStringList{"11", "11"} << "     |     |     |     " << 0 << 0;
    QTest::newRow("corners") << QStringList{"15", "41", "31"} << "    X|     |X    |X    " << 1 << 5;
  }
  void leavingALetterStoresItsGlyph() {
    QFETCH(QStringList, cells);
    QFETCH(QString, rows);
    QFETCH(int, start);
    QFETCH(int, end);
    Editor editor;
    editor.draw(cells);
    QVERIFY(editor.window->hasUnsavedChanges());
    QCOMPARE(rowsOf(*editor.entry('A')), QStringLiteral("     |     |     |     "));  // not yet
    editor.select('B');
    QCOMPARE(rowsOf(*editor.entry('A')), rows);
    QCOMPARE(int(editor.entry('A')->STARTCOL), start);
    QCOMPARE(int(editor.entry('A')->ENDCOL), end);
    QVERIFY(!editor.letter('A')->isSunken());
    QVERIFY(editor.letter('B')->isSunken());
    QCOMPARE(editor.grid(), QStringLiteral(".....|.....|.....|....."));
    editor.select('A');
    QCOMPARE(editor.grid(), QString(rows).replace(QLatin1Char(' '), QLatin1Char('.')));
  }

  // The space cell edits the space's glyph; a click on the current letter changes nothing.
  void spaceCellAndCurrentLetter() {
    Editor editor;
    editor.draw({"22"});
    editor.select('A');
    QCOMPARE(rowsOf(*editor.entry('A')), QStringLiteral("     |     |     |     "));
    QCOMPARE(editor.grid(), QStringLiteral(".....|.X...|.....|....."));
    editor.select(' ');
    QCOMPARE(editor.window->currentLetter(), ' ');
    QVERIFY(editor.letter(' ')->isSunken());
    editor.draw({"11"});
    editor.select('A');
    QCOMPARE(rowsOf(*editor.entry(' ')), QStringLiteral("X    |     |     |     "));
    QCOMPARE(int(editor.entry(' ')->STARTCOL), 1);
    QCOMPARE(editor.grid(), QStringLiteral(".....|.X...|.....|....."));
  }

  // Which commands ask first, with what, and what follows each answer.
  // A letter drawn without the mouse: a key selects it, arrows move over palette and grid, Space
  // toggles; leaving the letter by its key stores it like a click.
  void keyboardDrawsALetter() {
    Editor editor;
    FontEditWindow& w = *editor.window;
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QWidget* palette = w.findChild<QWidget*>(QStringLiteral("palettePanel"));
    QWidget* grid = w.findChild<QWidget*>(QStringLiteral("gridPanel"));
    palette->setFocus();
    QTest::keyClick(palette, Qt::Key_H);
    QCOMPARE(w.currentLetter(), 'H');
    const std::pair<Qt::Key, char> moves[] = {
        {Qt::Key_Right, 'I'}, {Qt::Key_Down, 'V'}, {Qt::Key_Left, 'U'}, {Qt::Key_Up, 'H'}, {Qt::Key_Up, 'H'}};
    for (const auto& [key, letter] : moves) {
      QTest::keyClick(palette, key);
      QCOMPARE(w.currentLetter(), letter);
    }
    QVERIFY(editor.letter('H')->hasKeyMark());
    QTest::keyClick(palette, Qt::Key_Tab);
    QVERIFY(grid->hasFocus());
    QVERIFY(editor.cell(1, 1)->hasKeyMark());
    QTest::keyClick(grid, Qt::Key_Space);
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Space);
    for (int i = 0; i < 5; ++i) QTest::keyClick(grid, Qt::Key_Down);  // stops at the last row
    QTest::keyClick(grid, Qt::Key_Space);
    for (int i = 0; i < 9; ++i) QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Space);
    QCOMPARE(editor.grid(), QStringLiteral("XX...|.....|.....|.X..X"));
    QVERIFY(w.hasUnsavedChanges());
    QTest::keyClick(grid, Qt::Key_B);
    QCOMPARE(w.currentLetter(), 'B');
    QCOMPARE(rowsOf(*editor.entry('H')), QStringLiteral("XX   |     |     | X  X"));
    QCOMPARE(editor.entry('H')->ENDCOL, std::uint8_t{5});

    // In the palette Space is the space letter; in the grid it toggles.
    palette->setFocus();
    QTest::keyClick(palette, Qt::Key_Space);
    QCOMPARE(w.currentLetter(), ' ');
    QCOMPARE(editor.grid(), QStringLiteral(".....|.....|.....|....."));
  }

  // The sample line shows the font as it stands: stored letters and the grid's unsaved cells.
  void sampleLineFollowsTheCells() {
    Editor editor;
    const FontEditWindow& w = *editor.window;
    const auto inkIn = [&](int row) {
      const std::string cells = w.sample().lines().at(0)[std::size_t(row)];
      return static_cast<int>(std::count_if(cells.begin(), cells.end(), [](char c) { return c != ' '; }));
    };
    QCOMPARE(inkIn(0) + inkIn(1) + inkIn(2) + inkIn(3), 0);
    // How often the sample for the current letter `current` holds `letter`.
    const auto times = [](char current, char letter) {
      const std::string text = FontEditWindow::sampleText(current);
      return static_cast<int>(std::count(text.begin(), text.end(), letter));
    };
    QVERIFY(times('A', 'A') > 3);  // the current letter, also inside the words
    editor.draw({"11"});           // one ink cell in the top row of "A", not yet stored
    QCOMPARE(inkIn(0), times('A', 'A'));
    editor.select('Q');  // "A" is stored; the sample keeps it
    QCOMPARE(inkIn(0), times('Q', 'A'));
    editor.draw({"21", "22"});
    QCOMPARE(inkIn(1), 2 * times('Q', 'Q'));
    editor.press("clearButton");
    QCOMPARE(inkIn(1), 0);
  }

  void promptsAndDialogsInOrder_data() {
    QTest::addColumn<bool>("drawn");
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<int>("answer");  // -1: none scripted
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<bool>("stillOpen");
    const int yes = int(PromptButton::kYes), no = int(PromptButton::kNo), cancel = int(PromptButton::kCancel);
    const QString box = QStringLiteral("box:Save Changes");
    const QString saveDialog = QStringLiteral("save:Save Font as...");
    const QString openDialog = QStringLiteral("open:Choose Font File to Load");
    QTest::newRow("quit at once") << false << QByteArray("quitButton") << -1 << QStringList{} << false;
    QTest::newRow("quit, cancel") << true << QByteArray("quitButton") << cancel << QStringList{box} << true;
    QTest::newRow("quit, no") << true << QByteArray("quitButton") << no << QStringList{box} << false;
    QTest::newRow("quit, yes, dialog cancelled")
        << true << QByteArray("quitButton") << yes << QStringList{box, saveDialog} << true;
    QTest::newRow("new font at once asks")
        << false << QByteArray("newButton") << cancel << QStringList{box} << true;
    QTest::newRow("load at once") << false << QByteArray("loadButton") << -1 << QStringList{openDialog}
                                  << true;
    QTest::newRow("load, cancel") << true << QByteArray("loadButton") << cancel << QStringList{box} << true;
    QTest::newRow("load, no") << true << QByteArray("loadButton") << no << QStringList{box, openDialog}
                              << true;
    QTest::newRow("load, yes, dialog cancelled")
        << true << QByteArray("loadButton") << yes << QStringList{box, saveDialog} << true;
    QTest::newRow("save without a name")
        << true << QByteArray("saveButton") << -1 << QStringList{saveDialog} << true;
    QTest::newRow("clear asks nothing") << true << QByteArray("clearButton") << -1 << QStringList{} << true;
  }
  void promptsAndDialogsInOrder() {
    QFETCH(bool, drawn);
    QFETCH(QByteArray, button);
    QFETCH(int, answer);
    QFETCH(QStringList, events);
    QFETCH(bool, stillOpen);
    Editor editor;
    if (drawn) editor.draw({"11"});
    if (answer >= 0) editor.prompter.answers.push_back(PromptButton(answer));
    editor.prompter.fileAnswers.push_back(std::nullopt);  // every dialog is cancelled
    editor.press(button.constData());
    QCOMPARE(editor.prompter.events, events);
    QCOMPARE(editor.open(), stillOpen);
    if (!editor.prompter.asked.empty()) {
      const MessageBoxRequest& asked = editor.prompter.asked.front();
      QCOMPARE(asked.text, QStringLiteral("The current font file has not been saved. Save changes?"));
      QVERIFY(asked.buttons == (std::vector{PromptButton::kYes, PromptButton::kNo, PromptButton::kCancel}));
      QVERIFY(asked.defaultButton == PromptButton::kYes);
      // Quit asks with the information icon, Load Font and New Font with the exclamation icon.
      QCOMPARE(asked.icon == PromptIcon::kInformation, button == "quitButton");
    }
    if (stillOpen) QCOMPARE(editor.window->hasUnsavedChanges(), drawn);
    QVERIFY(QDir(editor.dir.path()).isEmpty());  // nothing was written
  }

  // New Font: "A" current, only its blank glyph in the table, no name; the flag keeps its value.
  void newFontStartsOver() {
    Editor editor;
    editor.draw({"11"});
    editor.select('C');
    editor.draw({"22"});
    editor.prompter.answers.push_back(PromptButton::kNo);
    editor.press("newButton");
    QCOMPARE(editor.window->currentLetter(), 'A');
    QCOMPARE(editor.window->letterTable().size(), std::size_t{1});
    QCOMPARE(rowsOf(*editor.entry('A')), QStringLiteral("     |     |     |     "));
    QCOMPARE(editor.grid(), QStringLiteral(".....|.....|.....|....."));
    QVERIFY(editor.letter('A')->isSunken() && !editor.letter('C')->isSunken());
    QCOMPARE(editor.title(), QStringLiteral("UNTITLED - Font Edit"));
    QVERIFY(editor.window->hasUnsavedChanges());
  }

  // The window manager's close and Escape run the quit sequence with its prompt.
  void otherWaysOfClosingRunTheQuitSequence() {
    Editor editor;
    editor.draw({"11"});
    editor.prompter.answers = {PromptButton::kCancel, PromptButton::kCancel, PromptButton::kNo};
    editor.window->close();
    QVERIFY(editor.open());
    QTest::keyClick(editor.window.get(), Qt::Key_Escape);
    QVERIFY(editor.open());
    editor.window->close();
    QVERIFY(!editor.open());
    QCOMPARE(editor.prompter.captions(), QStringList(3, QStringLiteral("Save Changes")));
    QVERIFY(editor.prompter.asked.back().icon == PromptIcon::kInformation);
  }

  // A loaded font: the title names it, the current letter stays and gets a blank glyph, every
  // character other than a space shows as ink, and leaving the letter stores it as "X" with
  // bounds of its ink. Letters without a cell and stale bounds stay as read.
  void loadShowsTheFontAndKeepsTheCurrentLetter() {
    Editor editor;
    const QString font = editor.path(QStringLiteral("MIXED.fnt"));
    putFont(font, {glyph('Z', {"ZZZZZ", "   Z ", "  Z  ", "ZZZZZ"}, 9, 9),
                   glyph('A', {" x#  ", "X   X", "XXXXX", "X   X"}, 2, 4),
                   glyph('a', {"aa   ", "", "", ""}, 1, 2)});
    editor.select('B');
    editor.prompter.fileAnswers.push_back(font);
    editor.press("loadButton");
    QCOMPARE(editor.prompter.fileDialogs.back().filterName, QStringLiteral("Font"));
    QCOMPARE(editor.prompter.fileDialogs.back().filterPattern, QStringLiteral("*.FNT"));
    QCOMPARE(editor.prompter.fileDialogs.back().initialName, QString());
    QCOMPARE(editor.title(), font + QStringLiteral(" - Font Edit"));
    QVERIFY(!editor.window->hasUnsavedChanges());
    QCOMPARE(editor.window->currentLetter(), 'B');
    QVERIFY(editor.letter('B')->isSunken());
    QCOMPARE(editor.grid(), QStringLiteral(".....|.....|.....|....."));
    QString letters;
    for (const LetterRecord& e : editor.window->letterTable().entries())
      letters += QLatin1Char(e.LETTER.view()[0]);
    QCOMPARE(letters, QStringLiteral("ABZa"));
    QCOMPARE(int(editor.entry('Z')->STARTCOL), 9);

    editor.select('A');
    QCOMPARE(editor.grid(), QStringLiteral(".XX..|X...X|XXXXX|X...X"));
    QCOMPARE(int(editor.entry('A')->STARTCOL), 2);  // as read until stored
    editor.select('B');
    QCOMPARE(rowsOf(*editor.entry('A')), QStringLiteral(" XX  |X   X|XXXXX|X   X"));
    QCOMPARE(int(editor.entry('A')->STARTCOL), 1);
    QCOMPARE(int(editor.entry('A')->ENDCOL), 5);
    QCOMPARE(int(editor.entry('Z')->STARTCOL), 9);

    // The next dialog offers the path just chosen.
    editor.prompter.fileAnswers.push_back(std::nullopt);
    editor.press("saveAsButton");
    QCOMPARE(editor.prompter.fileDialogs.back().title, QStringLiteral("Save Font as..."));
    QCOMPARE(editor.prompter.fileDialogs.back().initialName, font);
  }

  // A font that cannot be opened is reported; the load counts as cancelled with the name blanked,
  // so the next save asks for a name instead of overwriting the file.
  void failedOpenIsReportedAndNeverOverwritten_data() {
    QTest::addColumn<QByteArray>("content");  // empty: no file
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("not a TPS file") << QByteArray("A text file, not a font.\n");
  }
  void failedOpenIsReportedAndNeverOverwritten() {
    QFETCH(QByteArray, content);
    Editor editor;
    const QString font = editor.path(QStringLiteral("BROKEN.FNT"));
    if (!content.isEmpty()) {
      QFile file(font);
      QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
    }
    editor.draw({"11"});
    editor.prompter.answers.push_back(PromptButton::kNo);
    editor.prompter.fileAnswers.push_back(font);
    editor.press("loadButton");
    QCOMPARE(editor.prompter.captions(), (QStringList{"Save Changes", "Font not loaded."}));
    QVERIFY(editor.prompter.asked.back().text.contains(font));
    QCOMPARE(editor.title(), QStringLiteral("UNTITLED - Font Edit"));
    QVERIFY(editor.fontFileName.blank());
    QVERIFY(editor.window->hasUnsavedChanges());
    QCOMPARE(editor.grid(), QStringLiteral(".....|.....|.....|....."));
    editor.prompter.fileAnswers.push_back(std::nullopt);
    editor.press("saveButton");
    QCOMPARE(editor.prompter.events.back(), QStringLiteral("save:Save Font as..."));
    QFile file(font);
    QCOMPARE(file.exists(), !content.isEmpty());
    if (file.open(QIODevice::ReadOnly)) QCOMPARE(file.readAll(), content);
  }

  // Clear is no change of its own: Quit right after it closes without asking, and the file keeps
  // the letter.
  void clearThenQuitAsksNothing() {
    Editor editor;
    const QString font = editor.path(QStringLiteral("KEEP.FNT"));
    putFont(font, {glyph('A', {" XXX ", "X   X", "XXXXX", "X   X"}, 1, 5)});
    QFile file(font);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    editor.prompter.fileAnswers.push_back(font);
    editor.press("loadButton");
    QCOMPARE(editor.grid(), QStringLiteral(".XXX.|X...X|XXXXX|X...X"));
    editor.press("clearButton");
    QCOMPARE(editor.grid(), QStringLiteral(".....|.....|.....|....."));
    QCOMPARE(rowsOf(*editor.entry('A')), QStringLiteral("     |     |     |     "));
    editor.press("quitButton");
    QVERIFY(!editor.open());
    QVERIFY(editor.prompter.asked.empty());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
  }

  // A path that does not fit the 65 characters of the font file name is refused, never cut.
  void pathsThatDoNotFitAreRefused_data() {
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("caption");
    QTest::newRow("save as, 62 + .FNT")
        << QByteArray("saveAsButton") << sameNumberOfCharacters(62) << QStringLiteral("Font not saved.");
    QTest::newRow("load, 66") << QByteArray("loadButton")
                              << sameNumberOfCharacters(66) + QStringLiteral(".FNT")
                              << QStringLiteral("Font not loaded.");
  }
  void pathsThatDoNotFitAreRefused() {
    QFETCH(QByteArray, button);
    QFETCH(QString, chosen);
    QFETCH(QString, caption);
    platform::MemoryFileSystem fs;
    Editor editor(fs);
    editor.draw({"11"});
    editor.prompter.answers.push_back(PromptButton::kNo);
    editor.prompter.fileAnswers.push_back(chosen);
    editor.press(button.constData());
    QCOMPARE(editor.prompter.captions().back(), caption);
    QCOMPARE(editor.title(), QStringLiteral("UNTITLED - Font Edit"));
    QVERIFY(editor.window->hasUnsavedChanges());
    QCOMPARE(editor.grid(), QStringLiteral("X....|.....|.....|....."));
    QVERIFY(!fs.exists(chosen.toStdString()));
  }

  // After a dialog the working directory is the one before it, however long its name.
  void workingDirectoryIsRestoredAfterEveryDialog() {
    platform::MemoryFileSystem fs;
    const std::string start = "/" + std::string(80, 's');
    QCOMPARE(fs.createDirectory(start), int{kOk});
    QCOMPARE(fs.createDirectory("/elsewhere"), int{kOk});
    QCOMPARE(fs.setCurrentDirectory(start), int{kOk});
    Editor editor(fs);
    editor.prompter.duringDialog = [&fs] { QCOMPARE(fs.setCurrentDirectory("/elsewhere"), int{kOk}); };
    for (const char* button : {"loadButton", "saveAsButton", "saveButton"}) {
      editor.prompter.fileAnswers.push_back(std::nullopt);
      editor.press(button);
      std::string now;
      QCOMPARE(fs.currentDirectory(&now), int{kOk});
      QCOMPARE(QString::fromStdString(now), QString::fromStdString(start));
    }
    QCOMPARE(editor.prompter.fileDialogs.size(), std::size_t{3});
  }

  // A save that fails is reported and keeps the flag, so Quit still asks.
  void failedSaveKeepsTheFlag() {
    Editor editor;
    editor.draw({"11"});
    editor.prompter.fileAnswers.push_back(editor.path(QStringLiteral("NO/SUCH/DIR/F.FNT")));
    editor.press("saveAsButton");
    QCOMPARE(editor.prompter.captions(), QStringList{"Font not saved."});
    QVERIFY(editor.window->hasUnsavedChanges());
    editor.prompter.answers.push_back(PromptButton::kYes);  // Yes, and the save fails again
    editor.press("quitButton");
    QVERIFY(editor.open());
    QCOMPARE(editor.prompter.captions(), (QStringList{"Font not saved.", "Save Changes", "Font not saved."}));
  }

  // A save that fails after its commit made the font durable: the font is in the file, the box says
  // so (saved when the save's own access after the failure completed the file, not completed when
  // every write from then on failed), and the flag is cleared, so Quit asks nothing.
  void aFailureAfterTheCommitPointClearsTheFlag() {
    std::uint64_t writes = 0;  // of the save, counted in a run without faults
    struct Case {
      bool fail;
      bool persistent;
      const char* caption;
      const char* text;
    };
    for (const Case& c : {Case{false, false, "", ""},
                          Case{true, false, "Font file saved.",
                               "The font was saved to /F.FNT; a write at the end of the save failed ("},
                          Case{true, true, "Font file not completed.",
                               "The font was saved to /F.FNT, but the file could not be completed ("}}) {
      platform::MemoryFileSystem target;
      platform::FaultInjectingFileSystem fs(target);
      Editor editor(fs);
      editor.draw({"11"});
      editor.prompter.fileAnswers.push_back(QStringLiteral("/F"));
      fs.reset();
      if (c.fail) fs.fail(platform::Call::kWrite, writes, kInputOutputError, c.persistent);
      editor.press("saveAsButton");
      if (!c.fail) {
        writes = fs.count(platform::Call::kWrite);  // the last one puts the completed header in place
        QVERIFY(editor.prompter.asked.empty());
        continue;
      }
      QCOMPARE(editor.prompter.captions(), QStringList{QLatin1String(c.caption)});
      QVERIFY2(editor.prompter.asked[0].text.startsWith(QLatin1String(c.text)),
               qPrintable(editor.prompter.asked[0].text));
      QVERIFY(!editor.window->hasUnsavedChanges());
      std::vector<LetterRecord> letters;
      QCOMPARE(data::readFontRecords(target, "/F.FNT", &letters).code, int{kOk});
      QCOMPARE(letters.size(), std::size_t{1});
      QCOMPARE(rowsOf(letters[0]), QStringLiteral("X    |     |     |     "));
      editor.press("quitButton");
      QVERIFY(!editor.open());
      QCOMPARE(editor.prompter.captions(), QStringList{QLatin1String(c.caption)});
    }
  }

  // Draw, Quit, Yes, a name: the file holds the glyph with its bounds, the window closes, and
  // generation reads the new font.
  void quitYesSavesTheDrawnGlyph() {
    Editor editor;
    editor.draw({"23", "25", "33"});
    editor.prompter.answers.push_back(PromptButton::kYes);
    editor.prompter.fileAnswers.push_back(editor.path(QStringLiteral("GLYPH")));
    editor.press("quitButton");
    QVERIFY(!editor.open());
    const QString saved = editor.path(QStringLiteral("GLYPH.FNT"));
    QCOMPARE(QString::fromLocal8Bit(editor.fontFileName.clipped()), saved);
    const std::vector<LetterRecord> letters = fontRecords(saved);
    QCOMPARE(letters.size(), std::size_t{1});
    QCOMPARE(rowsOf(letters[0]), QStringLiteral("     |  X X|  X  |     "));
    QCOMPARE(int(letters[0].STARTCOL), 3);
    QCOMPARE(int(letters[0].ENDCOL), 5);
    // The program's generation draws with it from now on.
    FileStorage program(platform::systemFileSystem());
    records::LetterTable table;
    QCOMPARE(program.fillLetterTable(saved.toStdString(), &table).code, int{kOk});
    QVERIFY(table.find('A') && table.find('A')->toBytes() == letters[0].toBytes());
  }

  // Save as applies the font name rule and titles the window; Save Font then writes every letter
  // under that name without asking: "A" stored when left, "B" by the save itself.
  void saveAsThenSaveFontWritesEveryLetter() {
    Editor editor;
    editor.prompter.fileAnswers.push_back(editor.path(QStringLiteral("BIG.TXT")));
    editor.press("saveAsButton");
    const QString big = editor.path(QStringLiteral("BIG.FNT"));
    QCOMPARE(editor.title(), big + QStringLiteral(" - Font Edit"));
    QVERIFY(QFile::exists(big) && !QFile::exists(editor.path(QStringLiteral("BIG.TXT"))));
    editor.draw({"11"});
    editor.select('B');
    editor.draw({"45"});
    editor.press("saveButton");
    QVERIFY(!editor.window->hasUnsavedChanges());
    QCOMPARE(editor.prompter.fileDialogs.size(), std::size_t{1});
    const std::vector<LetterRecord> letters = fontRecords(big);
    QCOMPARE(letters.size(), std::size_t{2});
    QCOMPARE(rowsOf(*find(letters, 'A')), QStringLiteral("X    |     |     |     "));
    QCOMPARE(rowsOf(*find(letters, 'B')), QStringLiteral("     |     |     |    X"));
    editor.press("quitButton");
    QVERIFY(!editor.open());
    QVERIFY(editor.prompter.asked.empty());
  }

  // Look at a letter the font lacks, load, save: every record read comes back unchanged (a
  // lower-case letter, stale bounds), and the looked-at letter gains a blank record.
  void loadSaveRoundTrip() {
    Editor editor;
    const QString font = editor.path(QStringLiteral("ROUND.FNT"));
    const std::vector<LetterRecord> stored{glyph('a', {"aa   ", "a a  ", "aa   ", "     "}, 1, 3),
                                           glyph('A', {"X   X", "X   X", "XXXXX", "X   X"}, 7, 7)};
    putFont(font, stored);
    editor.select('Q');
    editor.prompter.fileAnswers.push_back(font);
    editor.press("loadButton");
    editor.press("saveButton");
    QVERIFY(editor.prompter.captions().isEmpty());
    const std::vector<LetterRecord> letters = fontRecords(font);
    QCOMPARE(letters.size(), std::size_t{3});
    for (const LetterRecord& expected : stored) {
      const LetterRecord* got = find(letters, expected.LETTER.view()[0]);
      QVERIFY(got && got->toBytes() == expected.toBytes());
    }
    QCOMPARE(rowsOf(*find(letters, 'Q')), QStringLiteral("     |     |     |     "));
  }

  // The real dialogs list font files whatever the letter case of their extension, and the save
  // dialog gives a name typed without an extension ".FNT", so that it asks before replacing the
  // file that is really written.
  void fontDialogsMatchAnyCase() {
    QTemporaryDir dir;
    for (const char* name : {"a.fnt", "B.FNT", "c.Fnt", "d.txt"}) {
      QFile file(dir.filePath(QLatin1String(name)));
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QtPrompter prompter;
    for (const bool save : {false, true}) {
      QStringList listed;
      QString suffix;
      QTimer poll;
      QElapsedTimer waited;
      waited.start();
      connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
        listed.clear();
        for (int row = 0; view && row < view->model()->rowCount(view->rootIndex()); ++row)
          listed.append(view->model()->index(row, 0, view->rootIndex()).data().toString());
        suffix = dialog->defaultSuffix();
        if (listed.size() >= 3 || waited.elapsed() > 3000) dialog->reject();
      });
      poll.start(10);
      const FileDialogRequest request{QStringLiteral("T"), QStringLiteral("Font"), QStringLiteral("*.FNT"),
                                      dir.filePath(QStringLiteral("x")),
                                      save ? QStringLiteral("FNT") : QString()};
      const std::optional<QString> chosen =
          save ? prompter.saveFile(nullptr, request) : prompter.openFile(nullptr, request);
      QVERIFY(!chosen);
      listed.sort(Qt::CaseInsensitive);
      QCOMPARE(listed, (QStringList{"a.fnt", "B.FNT", "c.Fnt"}));
      QCOMPARE(suffix, save ? QStringLiteral("FNT") : QString());
    }
  }

  // The message table's "Fo&nt Edit" opens the window and waits until it closes.
  void messageTableOpensTheWindow() {
    MemoryStorage storage;
    LoggingPrompter prompter;
    records::SetupRecord cfg = records::SetupRecord::setupDefaults();
    MessageTableScreen table(nullptr, prompter, storage, cfg);
    table.show();
    QStringList log;
    ui::testing::ModalDriver driver(&log);
    driver.then([](QWidget* window) {
      QCOMPARE(window->windowTitle(), QStringLiteral("UNTITLED - Font Edit"));
      ui::testing::clickButton(window, "quitButton");
    });
    auto* button = table.findChild<QPushButton*>(QStringLiteral("fontEditButton"));
    QCOMPARE(button->text(), QStringLiteral("Fo&nt Edit"));
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(log, QStringList{"FONTEDITWINDOW"});
    QVERIFY(driver.done());
  }
};

QTEST_MAIN(FontEditWindowTest)
#include "font_edit_window_test.moc"
