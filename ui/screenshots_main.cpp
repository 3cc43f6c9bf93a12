// vorka-screenshots: renders every window of the program, filled with sample messages, to PNG
// files in the given directory (run it with QT_QPA_PLATFORM=offscreen where no desktop runs).
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QMouseEvent>
#include <cstdio>

#include "data/default_font.h"
#include "data/font_text.h"
#include "generation/generate.h"
#include "records/records.h"
#include "ui/about_box_screen.h"
#include "ui/font_edit_window.h"
#include "ui/memory_storage.h"
#include "ui/message_table_screen.h"
#include "ui/prompter.h"
#include "ui/quake_ascii_chart_screen.h"
#include "ui/script_result.h"
#include "ui/setup_screen.h"
#include "ui/update_message_screen.h"

namespace {

// Fields not named here keep the values of newMessageDefaults. The direction is narrowed to eight
// bits, so it has to lie in 0 to 255.
vorka::records::MessageRecord sample(const char* text, const char* script, int direction) {
  vorka::records::MessageRecord message = vorka::records::MessageRecord::newMessageDefaults();
  message.MESSAGETEXT = text;
  message.SCRIPTNAME = script;
  message.SCROLLDIRECTION = static_cast<std::uint8_t>(direction);
  return message;
}

// Shows the window, draws it into a file and hides it again. A failed save is reported and
// returned but stops nothing.
bool shoot(QWidget& window, const QString& path) {
  window.show();
  // No event loop runs in this program, so the events that showing the window has queued are
  // handled here, before the grab.
  QApplication::processEvents();
  const bool ok = window.grab().save(path, "PNG");
  std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
  window.hide();
  return ok;
}

// A left click on the child of `window` called `name`, as the mouse gives it.
void click(QWidget& window, const QString& name) {
  // An unknown name is passed over silently, so a renamed child shows up only as a change in the
  // picture.
  QWidget* target = window.findChild<QWidget*>(name);
  if (!target) return;
  const QPointF centre = QRectF(target->rect()).center();
  QMouseEvent press(QEvent::MouseButtonPress, centre, target->mapToGlobal(centre), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  // Only the press is sent, without a release, so the target has to react to the press itself.
  // sendEvent returns after delivery, which lets the event live on the stack.
  QApplication::sendEvent(target, &press);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Counted after QApplication is built, because it takes the Qt options it knows, such as
  // -platform, out of argc and argv.
  if (argc != 2) {
    std::fprintf(stderr, "usage: vorka-screenshots <output directory>\n");
    return 2;
  }
  const QString dir = QString::fromLocal8Bit(argv[1]);
  // mkpath also makes missing parent directories and succeeds when the directory already exists.
  if (!QDir().mkpath(dir)) {
    std::fprintf(stderr, "vorka-screenshots: cannot make %s\n", argv[1]);
    return 1;
  }
  vorka::ui::MemoryStorage storage;
  storage.messageFile = std::vector<vorka::records::MessageRecord>{
      sample("GOOD GAME EVERYONE, SEE YOU IN THE NEXT MATCH", "GG.CFG", 1),
      sample("RAILGUN? NO, ROCKETS", "ROCKETS.CFG", 3), sample("FRAG LIMIT REACHED", "FRAGS.CFG", 4)};
  vorka::records::SetupRecord setupRecord = vorka::records::SetupRecord::setupDefaults();
  setupRecord.QUAKECFGDIR = "C:\\GAMES\\QUAKE\\ID1\\";
  storage.setupFile = std::vector<vorka::records::SetupRecord>{setupRecord};
  // The default font, so that the update form's preview draws the banner.
  std::vector<vorka::records::LetterRecord> letters;
  std::string error;
  (void)vorka::data::parseFontText(vorka::data::defaultFontText(), &letters, &error);
  // Copied rather than moved: the letter table for the result box is built from the same letters
  // further down.
  storage.fontFiles[std::string(vorka::data::kDefaultFontName)] = letters;
  vorka::ui::QtPrompter prompter;
  vorka::records::SetupRecord cfg = setupRecord;
  bool ok = true;
  // Declared after storage, prompter and cfg, which it holds by reference: it is destroyed first,
  // and its loading thread is joined before the storage goes.
  vorka::ui::MessageTableScreen table(nullptr, prompter, storage, cfg);
  table.finishLoading();  // the picture shows the rows
  // The & does not short-circuit, so one failed picture leaves ok false while the later ones are
  // still taken.
  ok &= shoot(table, dir + QStringLiteral("/message_table.png"));
  vorka::records::MessageRecord workingCopy;
  {
    // shoot has just hidden the table; it is shown again as the parent of the windows that follow
    // and stays up until the end.
    table.show();
    vorka::ui::UpdateMessageScreen form(&table, prompter, table.list(), workingCopy,
                                        vorka::ui::UpdateRequest::kEdit, 0,
                                        vorka::ui::previewSource(storage, cfg));
    ok &= shoot(form, dir + QStringLiteral("/update_message.png"));
  }
  {
    vorka::ui::UpdateMessageScreen form(&table, prompter, table.list(), workingCopy,
                                        vorka::ui::UpdateRequest::kDelete, 1,
                                        vorka::ui::previewSource(storage, cfg));
    ok &= shoot(form, dir + QStringLiteral("/update_message_delete.png"));
  }
  {
    // The first start of a player whose home holds darkplaces' folder, in memory.
    const QByteArray home = qgetenv("HOME");
    // Changes the whole process, so the old value is put back at the end of this block.
    qputenv("HOME", "/home/player");
    vorka::ui::MemoryStorage firstRun;
    // Leaves a setup list that is present but holds no records, unlike the storage above, which
    // holds one.
    firstRun.setupFile.emplace();
    (void)firstRun.files.createDirectory("/home/player/.darkplaces/id1");
    vorka::records::SetupRecord firstCfg;
    {
      vorka::ui::SetupScreen setup(&table, prompter, firstRun, firstCfg);
      ok &= shoot(setup, dir + QStringLiteral("/setup.png"));
    }
    // The box after Generate Message: a scrolling banner whose script outgrows a classic engine.
    vorka::records::MessageRecord message = sample("GOOD GAME EVERYONE", "GG.CFG", 2);
    message.SCROLLDELAY = 40;
    vorka::records::SetupRecord setupForBox = vorka::records::SetupRecord::setupDefaults();
    setupForBox.QUAKECFGDIR = "/home/player/.darkplaces/id1/";
    setupForBox.MAXLINESPERSCRIPT = 10000;
    const vorka::records::LetterTable letterTable(letters);
    vorka::generation::GenerationState state;
    // The script goes to the file system of firstRun, into the directory created above.
    // savedScriptText is then handed the same file system and this result, so generation has to
    // come first.
    const vorka::generation::GenerationResult result =
        vorka::generation::generateMessageScript(firstRun.files, message, setupForBox, letterTable, state);
    // Built directly rather than through the prompter, whose ask would wait for a button; shoot
    // needs a window it can show, grab and hide.
    QMessageBox box(QMessageBox::Information, QString::fromLatin1(result.caption.c_str()),
                    vorka::ui::savedScriptText(firstRun.files, result, message, letterTable, 0),
                    QMessageBox::Ok, &table);
    ok &= shoot(box, dir + QStringLiteral("/result.png"));
    qputenv("HOME", home);
  }
  {
    vorka::ui::AboutBoxScreen about(&table);
    ok &= shoot(about, dir + QStringLiteral("/about.png"));
  }
  {
    vorka::ui::QuakeAsciiChartScreen chart(&table);
    ok &= shoot(chart, dir + QStringLiteral("/chart.png"));
  }
  {
    vorka::data::FontFileName fontFileName;
    vorka::ui::FontEditWindow fontEdit(&table, prompter, storage.fileSystem(), fontFileName);
    // The letter G drawn on the grid.
    click(fontEdit, QStringLiteral("letter71"));
    // Read as row and column, the names give the shape: row 1 has columns 2 to 4, row 2 column 1,
    // row 3 columns 1, 4 and 5, row 4 columns 2 to 5.
    for (const char* cell : {"cell12", "cell13", "cell14", "cell21", "cell31", "cell34", "cell35", "cell42",
                             "cell43", "cell44", "cell45"})
      click(fontEdit, QString::fromLatin1(cell));
    ok &= shoot(fontEdit, dir + QStringLiteral("/font_edit.png"));
  }
  table.hide();
  // 1 when at least one picture could not be written; wrong usage has its own code, 2.
  return ok ? 0 : 1;
}
