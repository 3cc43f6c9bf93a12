// The box after "Generate Message" on scripts really written: the saved text, then where the
// script is and how to run it, then what the game will make of it; and a missing script folder,
// offered to be created before anything is written.
#include <QPushButton>
#include <QTest>
#include <algorithm>

#include "generation/generate.h"
#include "platform/errors.h"
#include "support/records_fixture.h"
#include "support/scripted_prompter.h"
#include "ui/memory_storage.h"
#include "ui/message_table_screen.h"

// Runs the message table's Generate button against in-memory storage whose generator is the real
// script generator, so the sizes and warnings in the box come from a script actually written.
// Generation holds the prompter, storage and setup; a test adjusts these, calls run, then reads
// the recorded prompts and the written file. Both tests use the fixed path /q/id1/HI.CFG and
// differ in whether its folder exists beforehand. The metatype declaration lets a MessageRecord be
// a column of the data table.
Q_DECLARE_METATYPE(vorka::records::MessageRecord)

using namespace vorka;
using namespace vorka::ui;

namespace {

records::LetterRecord glyph(char letter, int width) {
  records::LetterRecord g;
  g.LETTER = std::string_view(&letter, 1);
  g.STARTCOL = 1;
  g.ENDCOL = static_cast<std::uint8_t>(width);
  const std::string ink(static_cast<std::size_t>(width), 'X');
  g.ROW1 = ink;
  g.ROW2 = ink;
  g.ROW3 = ink;
  g.ROW4 = ink;
  return g;
}

// One message generated from the message table into /q/id1/ of the storage's file system, with
// the font F.FNT of H and I.
struct Generation {
  explicit Generation(const records::MessageRecord& message) {
    cfg.QUAKECFGDIR = "/q/id1/";
    storage.messageFile = std::vector<records::MessageRecord>{message};
    storage.fontFiles["F.FNT"] = {glyph('H', 3), glyph('I', 1)};
    // The generator captures this and writes into this object's files, so a Generation must not be
    // copied or moved: a copy would still write into the original's storage. It runs only when the
    // button is clicked, which leaves time to change the setup after construction.
    storage.generator = [this](const records::MessageRecord& m, const records::SetupRecord& setup,
                               const records::LetterTable& letters, generation::GenerationState& state) {
      return generation::generateMessageScript(storage.files, m, setup, letters, state);
    };
  }
  // The screen lives only for this call, so directories, setup values and prompter answers must be
  // in place before it. The results outlive it in prompter and storage.
  void run() {
    MessageTableScreen screen(nullptr, prompter, storage, cfg);
    screen.show();
    QTest::mouseClick(screen.findChild<QPushButton*>(QStringLiteral("generateButton")), Qt::LeftButton);
  }
  // Returns -1 when the file cannot be opened or measured, which keeps a missing script apart from
  // an empty one of size 0. The length is asked only after a successful open, so file is set by
  // then.
  qint64 size(const std::string& path) {
    std::unique_ptr<platform::File> file;
    std::uint64_t length = 0;
    if (storage.files.open(path, {platform::Access::kRead, platform::Sharing::kDenyNone}, &file) != kOk ||
        file->length(&length) != kOk)
      return -1;
    return static_cast<qint64>(length);
  }

  testing::ScriptedPrompter prompter;
  MemoryStorage storage;
  records::SetupRecord cfg = records::SetupRecord::setupDefaults();
};

records::MessageRecord hi(const char* text, const char* font = "F.FNT") {
  records::MessageRecord m = testing::message(text, "HI.CFG");
  m.FONT = font;
  return m;
}

// The box text split at line breaks, so the empty string is a blank line. The name and folder are
// those set by hi and Generation and must change with them.
const QStringList kSaved{QStringLiteral("The Message has been saved to /q/id1/HI.CFG"), QString(),
                         QStringLiteral("Script file: /q/id1/HI.CFG"),
                         QStringLiteral("In the Quake console type: exec HI.CFG"),
                         QStringLiteral("Or bind it to a key: bind F5 \"exec HI.CFG\"")};

}  // namespace

class ScriptResultTest : public QObject {
  Q_OBJECT

 private slots:
  // "%1" in a warning stands for the size of HI.CFG as written.
  void resultBoxLines_data() {
    QTest::addColumn<records::MessageRecord>("message");
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<qint64>("atLeast");  // the script's size the case is about
    const QString classic = QStringLiteral(
        "The script HI.CFG has %1 bytes: classic Quake engines run at most 8192 bytes of a script and will "
        "not run it whole. Lower Max Lines Per Script (MAXLINESPERSCRIPT) in the setup.");
    const QString darkplaces = QStringLiteral(
        "The script HI.CFG has %1 bytes: darkplaces refuses a script of 640 KiB (655360 bytes) or more. "
        "Lower Max Lines Per Script (MAXLINESPERSCRIPT) in the setup.");
    QTest::newRow("drawn whole") << hi("HI") << 150 << QStringList{} << qint64{0};
    // Each missing character is listed once, in order of first appearance: ~ occurs twice but is
    // named once. The lower-case h counts as missing although the font has H, and the space is not
    // reported.
    QTest::newRow("missing glyphs") << hi("HI ~h~") << 150
                                    << QStringList{QStringLiteral(
                                           "The font F.FNT has no glyph for ~, h; each is drawn as a blank.")}
                                    << qint64{0};
    QTest::newRow("missing font") << hi("HI", "NONE.FNT") << 150
                                  << QStringList{QStringLiteral(
                                         "The font NONE.FNT could not be read (File Not Found): the message "
                                         "is drawn without its font.")}
                                  << qint64{0};
    records::MessageRecord scrolled = hi("HI");
    scrolled.SCROLLDIRECTION = 2;
    scrolled.SCROLLDELAY = 200;
    // 8193 is the first size above the 8192 limit. Expecting the classic warning alone also means
    // the script must stay below 655360 bytes.
    QTest::newRow("above 8192 bytes") << scrolled << 10000 << QStringList{classic} << qint64{8193};
    records::MessageRecord huge = scrolled;
    // 200 characters of text, to bring the script to 640 * 1024 = 655360 bytes, the first size
    // darkplaces refuses. Both limits are then passed, and the classic warning comes first.
    huge.MESSAGETEXT = QByteArray("HI").repeated(100).toStdString();
    huge.SCROLLDELAY = 204;
    QTest::newRow("640 KiB") << huge << 10000 << QStringList{classic, darkplaces} << qint64{655360};
  }
  void resultBoxLines() {
    QFETCH(records::MessageRecord, message);
    QFETCH(int, maxLines);
    QFETCH(QStringList, warnings);
    QFETCH(qint64, atLeast);
    Generation g(message);
    g.cfg.MAXLINESPERSCRIPT = static_cast<std::int16_t>(maxLines);
    // Without the folder, the question about creating it would come first and the caption check
    // below would fail.
    QCOMPARE(g.storage.files.createDirectory("/q/id1"), int{kOk});
    g.run();
    QCOMPARE(g.prompter.captions(), QStringList{"Message Script Saved."});
    QVERIFY(g.prompter.asked[0].icon == PromptIcon::kInformation);
    const qint64 size = g.size("/q/id1/HI.CFG");
    // Makes sure the row really reaches the size it is about; a script that shrank would otherwise
    // test nothing. A missing file fails too, since -1 is below 0.
    QVERIFY2(size >= atLeast, qPrintable(QString::number(size)));
    QStringList expected = kSaved;
    if (!warnings.isEmpty()) expected << QString();
    // The size is filled in only where there is a placeholder, because QString::arg prints a
    // warning when it finds none.
    for (const QString& w : warnings) expected << (w.contains(QStringLiteral("%1")) ? w.arg(size) : w);
    QCOMPARE(g.prompter.asked[0].text.split(QLatin1Char('\n')), expected);
  }

  // A folder that does not exist is named and offered to be made: Yes makes it and generates,
  // No writes nothing, and a folder that cannot be made is reported instead of generating.
  void missingFolderOfferedToBeCreated_data() {
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("fileInTheWay");
    QTest::addColumn<QStringList>("captions");
    QTest::newRow("yes") << true << false << QStringList{"Script folder missing.", "Message Script Saved."};
    QTest::newRow("no") << false << false << QStringList{"Script folder missing."};
    QTest::newRow("cannot be made") << true << true
                                    << QStringList{"Script folder missing.", "Script folder not created."};
  }
  void missingFolderOfferedToBeCreated() {
    QFETCH(bool, yes);
    QFETCH(bool, fileInTheWay);
    QFETCH(QStringList, captions);
    Generation g(hi("HI"));
    // A plain file at /q stands where the parent folder would have to be, so /q/id1 cannot be
    // created even after Yes.
    if (fileInTheWay) {
      std::unique_ptr<platform::File> file;
      QCOMPARE(g.storage.files.open("/q", {.disposition = platform::Disposition::kCreateOrTruncate}, &file),
               int{kOk});
    }
    g.prompter.answers.push_back(yes ? PromptButton::kYes : PromptButton::kNo);
    g.run();
    QCOMPARE(g.prompter.captions(), captions);
    // The folder is named without the trailing slash that the setup value /q/id1/ carries.
    QCOMPARE(g.prompter.asked[0].text,
             QStringLiteral("The script folder /q/id1 does not exist.\nCreate it?"));
    QCOMPARE(g.prompter.asked[0].defaultButton, PromptButton::kYes);
    // The call log shows whether generation was attempted at all, which the absence of a script
    // alone would not prove.
    const bool generated =
        std::find(g.storage.calls.begin(), g.storage.calls.end(), "generate") != g.storage.calls.end();
    QCOMPARE(generated, yes && !fileInTheWay);
    QCOMPARE(g.size("/q/id1/HI.CFG") > 0, yes && !fileInTheWay);
  }
};

QTEST_MAIN(ScriptResultTest)
#include "script_result_test.moc"
