// The update form's banner preview against vorka-cli's preview: the still banner and every
// frame of "&Play", drawn cell for cell in the game's glyphs, held for the frame's waits.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <sstream>
#include <string>
#include <vector>

#include "cli/data_commands.h"
#include "data/generation_letters.h"
#include "data/system_declarations.h"
#include "platform/memory_file_system.h"
#include "support/scripted_prompter.h"
#include "tests/support/data_files.h"
#include "ui/banner_view.h"
#include "ui/message_list_model.h"
#include "ui/update_message_screen.h"

using namespace vorka;
using namespace vorka::ui;
using vorka::testing::glyph;

namespace {

// Letters of four rows and up to five columns, a lower-case x kept as it is.
const std::vector<records::LetterRecord> kFont = {glyph("H", "X X", "XXX", "X X", "X X", 1, 3),
                                                  glyph("I", " X", " X", " X", " X", 2, 2),
                                                  glyph("E", "XXX", "XX", "X", "XXX", 1, 3),
                                                  glyph("L", "X", "X", "X", "XXX", 1, 3),
                                                  glyph("O", "XXXX", "X  X", "X  X", "XXXX", 1, 4),
                                                  glyph("A", " X", "X X", "XXX", "X x", 1, 3),
                                                  glyph("!", "X", "X", "", "X", 1, 1)};

struct Case {
  const char* name;
  const char* text;
  int direction, exit;
  int messageChar;
  bool anonymous, oldQuake;
  int nameLength;
};

const Case kCases[] = {
    {"no scroll, two lines", "HI HELLO", 1, 1, 11, false, true, 10},
    {"continuous", "HELLO!", 2, 1, 132, false, true, 10},
    {"stop when full, out to the left", "HOLA", 3, 2, '*', true, false, 10},
    {"top to bottom, out to the right", "OH AH", 4, 3, 'o', false, false, 20},
    {"bottom to top, out downwards", "LEI", 5, 4, 141, true, true, 10},
    {"top to bottom, out upwards", "HI", 4, 5, 16, false, true, 0},
};

// The data directory vorka-cli reads: the setup, the message at position 1 and its font.
struct DataFolder {
  explicit DataFolder(const Case& c) {
    setup.NAMELENGTH = static_cast<std::uint8_t>(c.nameLength);
    message.MESSAGETEXT = c.text;
    message.SCRIPTNAME = "X.CFG";
    message.FONT = "SMALL.FNT";
    message.SCROLLDIRECTION = static_cast<std::uint8_t>(c.direction);
    message.FULLLINESCROLL = static_cast<std::uint8_t>(c.exit);
    message.SCROLLDELAY = 2;
    message.ROWDELAY = 9;
    message.MESSAGECHAR = static_cast<std::uint8_t>(c.messageChar);
    message.ANONYMOUS = c.anonymous ? 1 : 0;
    message.OLDQUAKE = c.oldQuake ? 1 : 0;
    vorka::testing::putFile(
        fs, "/SETUP.TPS",
        vorka::testing::buildDataFile(data::setupDeclaration(), {vorka::testing::recordImage(setup)}).bytes);
    vorka::testing::putFile(
        fs, "/VORKA.TPS",
        vorka::testing::buildDataFile(data::messageDeclaration(), vorka::testing::imagesOf({message})).bytes);
    vorka::testing::putFile(
        fs, "/SMALL.FNT",
        vorka::testing::buildDataFile(data::fontDeclaration(), vorka::testing::imagesOf(kFont)).bytes);
  }

  // The CLI's frames (rows with '#' for ink) and their waits; `animate` false: the still banner.
  std::vector<std::string> cliRows(bool animate, std::vector<int>* waits) {
    cli::PreviewRequest request;
    request.position = 1;
    request.animate = animate;
    std::ostringstream out;
    std::ostringstream err;
    exitCode = cli::runPreviewBanner(
        fs, request, [&](int n) { waits->push_back(n); }, out, err);
    errors = err.str();
    std::vector<std::string> rows;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) rows.push_back(line);
    return rows;
  }

  MessagePreviewSource source() {
    MessagePreviewSource preview;
    preview.setup = setup;
    preview.letters = [this](std::string_view font) {
      records::LetterTable letters;
      (void)data::loadGenerationLetters(fs, font, &letters);
      return letters;
    };
    return preview;
  }

  platform::MemoryFileSystem fs;
  int exitCode = -1;
  std::string errors;
  records::SetupRecord setup = records::SetupRecord::setupDefaults();
  records::MessageRecord message = records::MessageRecord::newMessageDefaults();
};

// The rows of the CLI's output from `first` on, drawn in the view: every '#' as the glyph of
// `inkCode`, any other printed byte (a glyph's lower-case x) as its own glyph, a space blank, as
// far as the view reaches. Rows of the view past `count` must be blank.
bool viewShows(BannerView& view, const std::vector<std::string>& cli, std::size_t first, std::size_t count,
               int inkCode, QString* why) {
  const QImage shown = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const int size = view.cellSize();
  QImage blank(size, size, QImage::Format_RGB32);
  blank.fill(consoleBackground());
  const int columns = (shown.width() - view.cellOrigin(0, 0).x()) / size;
  const int rows = (shown.height() - view.cellOrigin(0, 0).y()) / size;
  for (int row = 0; row < rows; ++row) {
    const std::string text = static_cast<std::size_t>(row) < count ? cli[first + row] : std::string();
    for (int column = 0; column < columns; ++column) {
      const char c = static_cast<std::size_t>(column) < text.size() ? text[column] : ' ';
      const QImage want =
          c == ' ' ? blank : quakeGlyph(c == '#' ? inkCode : static_cast<unsigned char>(c), size);
      if (shown.copy(QRect(view.cellOrigin(row, column), QSize(size, size))) != want) {
        *why = QStringLiteral("row %1 column %2 should show '%3'").arg(row).arg(column).arg(QLatin1Char(c));
        return false;
      }
    }
  }
  return true;
}

struct Form {
  explicit Form(DataFolder& folder) {
    list.setMessages({folder.message});
    screen = std::make_unique<UpdateMessageScreen>(nullptr, prompter, list, workingCopy, UpdateRequest::kEdit,
                                                   0, folder.source());
    screen->show();
  }
  QPushButton* play() { return screen->findChild<QPushButton*>(QStringLiteral("playButton")); }

  ui::testing::ScriptedPrompter prompter;
  MessageListModel list;
  records::MessageRecord workingCopy;
  std::unique_ptr<UpdateMessageScreen> screen;
};

}  // namespace

class BannerPreviewTest : public QObject {
  Q_OBJECT

 private slots:
  void cases_data() {
    QTest::addColumn<int>("index");
    for (int i = 0; i < static_cast<int>(std::size(kCases)); ++i) QTest::newRow(kCases[i].name) << i;
  }

  // The still banner is vorka-cli preview's, lines one under another with a blank row between.
  void stillBannerIsTheCliBanner_data() { cases_data(); }
  void stillBannerIsTheCliBanner() {
    QFETCH(int, index);
    DataFolder folder(kCases[index]);
    std::vector<int> none;
    const std::vector<std::string> cli = folder.cliRows(false, &none);
    QVERIFY2(folder.exitCode == 0, folder.errors.c_str());
    QVERIFY(!cli.empty());
    Form form(folder);
    QString why;
    QVERIFY2(viewShows(form.screen->preview(), cli, 0, cli.size(), kCases[index].messageChar, &why),
             qPrintable(why));
  }

  // Play shows the CLI's frames one after another, each for its waits at 20 waits a second,
  // and ends on the still banner.
  void playShowsEveryCliFrameForItsWaits_data() { cases_data(); }
  void playShowsEveryCliFrameForItsWaits() {
    QFETCH(int, index);
    DataFolder folder(kCases[index]);
    std::vector<int> waits;
    const std::vector<std::string> cli = folder.cliRows(true, &waits);
    QVERIFY2(folder.exitCode == 0, folder.errors.c_str());
    QVERIFY(!waits.empty());
    QCOMPARE(cli.size(), waits.size() * 5 - 1);  // four rows a frame, a blank line between two
    Form form(folder);
    QTest::mouseClick(form.play(), Qt::LeftButton);
    QVERIFY(form.screen->playing());
    QCOMPARE(form.screen->frames().size(), waits.size());
    for (std::size_t i = 0; i < waits.size(); ++i) {
      QCOMPARE(form.screen->frameShown(), static_cast<int>(i));
      QVERIFY(form.screen->frameTimer().isActive());
      QCOMPARE(form.screen->frameTimer().interval(), waits[i] * 50);
      QString why;
      QVERIFY2(viewShows(form.screen->preview(), cli, 5 * i, 4, kCases[index].messageChar, &why),
               qPrintable(QStringLiteral("frame %1: ").arg(i) + why));
      form.screen->nextFrame();
    }
    QVERIFY(!form.screen->playing());
    QVERIFY(!form.screen->frameTimer().isActive());
    QCOMPARE(form.play()->text(), QStringLiteral("&Play"));
  }

  // Play runs on the event loop: the frames advance by themselves, and a second press or an
  // edit stops them.
  void playRunsOnTheTimerAndStops() {
    DataFolder folder(kCases[4]);
    folder.message.SCROLLDELAY = 1;
    Form form(folder);
    QTest::mouseClick(form.play(), Qt::LeftButton);
    QCOMPARE(form.play()->text(), QStringLiteral("S&top"));
    QTRY_VERIFY_WITH_TIMEOUT(form.screen->frameShown() >= 2, 2000);
    QTest::mouseClick(form.play(), Qt::LeftButton);
    QVERIFY(!form.screen->playing());
    QVERIFY(!form.screen->frameTimer().isActive());
    QCOMPARE(form.screen->preview().lines().size(), std::size_t{1});

    QTest::mouseClick(form.play(), Qt::LeftButton);
    QVERIFY(form.screen->playing());
    QTest::keyClicks(form.screen->findChild<QWidget*>(QStringLiteral("messageText")), "H");
    QVERIFY(!form.screen->playing());
    QCOMPARE(form.play()->text(), QStringLiteral("&Play"));
  }

  // The banner follows the typing and the font field; a font that cannot be read draws blanks.
  void bannerFollowsTheFields() {
    DataFolder folder(kCases[0]);
    Form form(folder);
    const BannerView& view = form.screen->preview();
    QCOMPARE(view.lines().size(), std::size_t{2});  // HI and HELLO at 5 characters a line
    auto* text = form.screen->findChild<QLineEdit*>(QStringLiteral("messageText"));
    text->setText(QStringLiteral("HI"));
    QCOMPARE(view.lines().size(), std::size_t{1});
    QVERIFY(!records::clip(view.lines()[0][0]).empty());
    form.screen->findChild<QLineEdit*>(QStringLiteral("font"))->setText(QStringLiteral("NONE.FNT"));
    QCOMPARE(view.lines().size(), std::size_t{1});
    for (const generation::Row& row : view.lines()[0]) QVERIFY(records::clip(row).empty());
  }

  // A setup that generation refuses: Play says why and shows no frame.
  void refusedSettingsAreNamed() {
    DataFolder folder(kCases[0]);
    folder.setup.MAXLINESPERSCRIPT = 1;
    Form form(folder);
    QTest::mouseClick(form.play(), Qt::LeftButton);
    QVERIFY(!form.screen->playing());
    QVERIFY(form.screen->statusBar()->currentMessage().startsWith(QStringLiteral("Nothing to play: ")));
    QVERIFY(form.screen->statusBar()->currentMessage().size() > 20);
  }
};

QTEST_MAIN(BannerPreviewTest)
#include "banner_preview_test.moc"
