// The setup window: defaults when the file holds no record (the script folder found in a fake
// home), the trailing-separator rule, the folder chooser, the fields it carries through
// unchanged, OK and Cancel.
#include "ui/setup_screen.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include "platform/errors.h"
#include "support/modal_driver.h"
#include "support/scripted_prompter.h"
#include "ui/memory_storage.h"
#include "ui/window_memory.h"

using namespace vorka;
using namespace vorka::ui;

namespace {

// The home directory of every test here; it exists only in the storage's memory file system.
constexpr char kHome[] = "/home/player";

struct Setup {
  // `directories` exist in the storage's file system before the window opens.
  explicit Setup(std::optional<std::vector<records::SetupRecord>> file,
                 const std::vector<std::string>& directories = {}) {
    for (const std::string& d : directories) {
      if (storage.files.createDirectory(d) != kOk) qFatal("cannot make %s", d.c_str());
    }
    storage.setupFile = std::move(file);
    cfg.clear();
    screen = std::make_unique<SetupScreen>(nullptr, prompter, storage, cfg);
    screen->show();
  }
  template <typename T>
  T* find(const char* name) {
    return screen->findChild<T*>(QLatin1String(name));
  }
  void click(const char* name) { QTest::mouseClick(find<QPushButton>(name), Qt::LeftButton); }
  QString directory() { return find<QLineEdit>("scriptDirectory")->text(); }

  testing::ScriptedPrompter prompter;
  MemoryStorage storage;
  records::SetupRecord cfg;
  std::unique_ptr<SetupScreen> screen;
};

records::SetupRecord stored() {
  records::SetupRecord s;
  s.QUAKECFGDIR = "D:\\QUAKE\\ID1\\";
  s.NAMELENGTH = 7;
  s.MESSAGECHAR = 131;
  s.NAMESCRIPT = "NAME.CFG";
  s.MAXLINESPERSCRIPT = 300;
  s.RESERVED1 = "reserved one";
  s.RESERVED2 = "two";
  return s;
}

}  // namespace

class SetupScreenTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QVERIFY(qputenv("HOME", kHome)); }

  // With no setup file, or an empty one, the window shows the defaults and OK writes them. The
  // script folder is darkplaces' when the home holds it, else the program's own, which the window
  // mentions in one line and OK makes.
  void defaultsWithoutARecord_data() {
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<QStringList>("directories");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("noted");
    const QString darkplaces = QStringLiteral("/home/player/.darkplaces/id1");
    const QString own = QStringLiteral("/home/player/.local/share/vorka/scripts/");
    QTest::newRow("no file, no engine") << false << QStringList{} << own << true;
    QTest::newRow("empty file, no engine")
        << true << QStringList{QStringLiteral("/home/player/.darkplaces")} << own << true;
    QTest::newRow("no file, darkplaces") << false << QStringList{darkplaces} << darkplaces + "/" << false;
  }
  void defaultsWithoutARecord() {
    QFETCH(bool, fileExists);
    QFETCH(QStringList, directories);
    QFETCH(QString, folder);
    QFETCH(bool, noted);
    std::vector<std::string> made;
    for (const QString& d : directories) made.push_back(d.toStdString());
    Setup setup(fileExists ? std::optional(std::vector<records::SetupRecord>{}) : std::nullopt, made);
    QCOMPARE(setup.screen->windowTitle(), QStringLiteral("Setup VORKA"));
    QCOMPARE(setup.directory(), folder);
    auto* note = setup.find<QLabel>("folderNote");
    QCOMPARE(note != nullptr, noted);
    if (noted)
      QCOMPARE(note->text(),
               QStringLiteral("No Quake folder was found; the scripts go to the folder above."));
    QCOMPARE(setup.find<QSpinBox>("nameLength")->value(), 0);
    QCOMPARE(setup.find<QSpinBox>("messageChar")->value(), 11);
    QCOMPARE(setup.find<QSpinBox>("maxLines")->value(), 150);
    QVERIFY(setup.storage.setupFile.has_value());  // created empty on opening
    QVERIFY(!setup.storage.files.exists("/home/player/.local"));
    setup.click("okButton");
    QCOMPARE(setup.storage.setupFile->size(), std::size_t{1});
    const records::SetupRecord& written = setup.storage.setupFile->front();
    QCOMPARE(QString::fromLatin1(written.QUAKECFGDIR.clipped()), folder);
    QCOMPARE(written.MESSAGECHAR, std::uint8_t{11});
    QCOMPARE(written.MAXLINESPERSCRIPT, std::int16_t{150});
    QVERIFY(written.toBytes() == setup.cfg.toBytes());
    QVERIFY(setup.storage.files.isDirectory(folder.toStdString()));
  }

  // The program's own folder is made only when it is the folder stored.
  void ownFolderNotMadeForAnotherFolder() {
    Setup setup(std::nullopt);
    QLineEdit* directory = setup.find<QLineEdit>("scriptDirectory");
    directory->clear();
    QTest::keyClicks(directory, "/home/player/q/id1");
    setup.click("okButton");
    QVERIFY(!setup.storage.files.exists("/home/player/.local"));
  }

  // The chooser opens at the folder in the entry (or the home when that does not exist) and puts
  // the chosen folder into the entry with a trailing slash, spelt in the bytes of the file
  // system's names. A folder too long to leave room for a 12-character script name within 64
  // characters is refused in words that say how to get around it; a cancelled dialog changes
  // nothing.
  void browseChoosesTheFolder_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QVariant>("answer");  // a QString, or nothing for Cancel
    QTest::addColumn<QByteArray>("storedAs");
    QTest::addColumn<bool>("refused");
    const QString typed = QStringLiteral("/home/player/q/id1");
    const QString fits = QStringLiteral("/home/player/") + QString(38, QLatin1Char('f'));       // 51 + "/"
    const QString tooLong = QStringLiteral("/home/player/%2") + QString(37, QLatin1Char('f'));  // 53 with "/"
    QTest::newRow("chosen") << typed << typed << QVariant(QStringLiteral("/srv/quake/id1"))
                            << QByteArray("/srv/quake/id1/") << false;
    QTest::newRow("already ending in a slash")
        << typed << typed << QVariant(QStringLiteral("/srv/q/")) << QByteArray("/srv/q/") << false;
    QTest::newRow("entry not a folder: opens at home")
        << QStringLiteral("C:\\GAMES\\") << QString::fromLatin1(kHome) << QVariant(QStringLiteral("/srv/q"))
        << QByteArray("/srv/q/") << false;
    QTest::newRow("a name outside ASCII keeps its bytes")
        << typed << typed << QVariant(QStringLiteral("/home/player/Qu\u00e4ke"))
        << QByteArray("/home/player/Qu\xc3\xa4ke/") << false;
    QTest::newRow("52 characters fit")
        << typed << typed << QVariant(fits) << (fits + "/").toLatin1() << false;
    QTest::newRow("53 characters are refused")
        << typed << typed << QVariant(tooLong) << typed.toLatin1() + "/" << true;
    QTest::newRow("cancelled") << typed << typed << QVariant() << typed.toLatin1() + "/" << false;
  }
  void browseChoosesTheFolder() {
    QFETCH(QString, entry);
    QFETCH(QString, initial);
    QFETCH(QVariant, answer);
    QFETCH(QByteArray, storedAs);
    QFETCH(bool, refused);
    Setup setup(std::vector<records::SetupRecord>{stored()}, {"/home/player/q/id1"});
    QLineEdit* directory = setup.find<QLineEdit>("scriptDirectory");
    directory->clear();
    QTest::keyClicks(directory, entry);
    setup.prompter.fileAnswers.push_back(answer.isValid() ? std::optional(answer.toString()) : std::nullopt);
    setup.click("browseButton");
    QCOMPARE(setup.prompter.directoryDialogs.size(), std::size_t{1});
    QCOMPARE(setup.prompter.directoryDialogs[0].second, initial);
    QCOMPARE(setup.prompter.captions(), refused ? QStringList{"Folder name too long."} : QStringList{});
    if (refused) {
      QVERIFY(setup.prompter.asked[0].text.contains(answer.toString()));
      QVERIFY(setup.prompter.asked[0].text.contains(QStringLiteral("symbolic link")));
    }
    setup.click("okButton");
    QCOMPARE(QByteArray::fromStdString(std::string(setup.cfg.QUAKECFGDIR.clipped())), storedAs);
  }

  // With a settings file, the chooser opens where it chose last time (in a later run too) when
  // the entry holds no existing folder; a folder that is gone since falls back to the home.
  void browseStartsAtTheFolderChosenLast() {
    QTemporaryDir settings;
    QVERIFY(settings.isValid());
    setWindowMemoryFile(settings.filePath(QStringLiteral("windows.conf")));
    const QString chosen = QStringLiteral("/home/player/q/id1");
    for (const QString& expected : {QString::fromLatin1(kHome), chosen}) {
      Setup setup(std::vector<records::SetupRecord>{stored()}, {chosen.toStdString()});
      setup.prompter.fileAnswers.push_back(chosen);
      setup.click("browseButton");  // the entry holds D:\QUAKE\ID1\, no folder here
      QCOMPARE(setup.prompter.directoryDialogs.at(0).second, expected);
    }
    Setup gone(std::vector<records::SetupRecord>{stored()});
    gone.click("browseButton");
    QCOMPARE(gone.prompter.directoryDialogs.at(0).second, QString::fromLatin1(kHome));
    setWindowMemoryFile({});
  }

  void trailingSeparatorRule_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("storedAs");
    QTest::newRow("appended") << "D:\\QUAKE\\ID1"
                              << "D:\\QUAKE\\ID1\\";
    QTest::newRow("already there") << "D:\\QUAKE\\ID1\\"
                                   << "D:\\QUAKE\\ID1\\";
    QTest::newRow("a Linux directory ending in a slash") << "/home/q/id1/"
                                                         << "/home/q/id1/";
    QTest::newRow("a Linux directory without one") << "/home/q/id1"
                                                   << "/home/q/id1/";
    QTest::newRow("a Linux directory with backslashes") << "/home/q\\id1\\"
                                                        << "/home/q/id1/";
    QTest::newRow("empty") << ""
                           << "\\";
    QTest::newRow("trailing spaces dropped first") << "E:\\Q  "
                                                   << "E:\\Q\\";
    const QString full = QStringLiteral("C:\\") + QString(61, QLatin1Char('D'));
    QTest::newRow("all 64 characters stay without backslash") << full << full;
  }
  void trailingSeparatorRule() {
    QFETCH(QString, typed);
    QFETCH(QString, storedAs);
    Setup setup(std::vector<records::SetupRecord>{stored()});
    QLineEdit* directory = setup.find<QLineEdit>("scriptDirectory");
    directory->clear();
    QTest::keyClicks(directory, typed);
    setup.click("okButton");
    QCOMPARE(QString::fromLatin1(setup.storage.setupFile->front().QUAKECFGDIR.clipped()), storedAs);
    QCOMPARE(QString::fromLatin1(setup.cfg.QUAKECFGDIR.clipped()), storedAs);
  }

  // What no control shows passes through; a setup file of two records is rewritten with one.
  void hiddenFieldsAreCarriedThrough() {
    records::SetupRecord second = stored();
    second.NAMESCRIPT = "OTHER.CFG";
    Setup setup(std::vector<records::SetupRecord>{stored(), second});
    QCOMPARE(setup.find<QSpinBox>("messageChar")->value(), 131);
    setup.click("okButton");
    QCOMPARE(setup.storage.setupFile->size(), std::size_t{1});
    QVERIFY(setup.storage.setupFile->front().toBytes() == stored().toBytes());
  }

  // Numbers outside the window's ranges (a file written elsewhere) stay unless changed.
  void untouchedOutOfRangeNumbersAreKept() {
    records::SetupRecord odd = stored();
    odd.MESSAGECHAR = 0;
    odd.NAMELENGTH = 200;
    odd.MAXLINESPERSCRIPT = 2;
    Setup setup(std::vector<records::SetupRecord>{odd});
    setup.click("okButton");
    QVERIFY(setup.storage.setupFile->front().toBytes() == odd.toBytes());
  }

  void cancelWritesNothing() {
    Setup setup(std::nullopt);
    QTest::keyClicks(setup.find<QLineEdit>("scriptDirectory"), "X");
    setup.click("cancelButton");
    QVERIFY(setup.storage.setupFile.has_value());
    QVERIFY(setup.storage.setupFile->empty());
    QCOMPARE(setup.storage.calls, std::vector<std::string>{"readSetupForWindow"});
  }

  void spinBoxRanges_data() {
    QTest::addColumn<QString>("spin");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::newRow("name length") << "nameLength" << 0 << 99;
    QTest::newRow("message char") << "messageChar" << 1 << 255;
    QTest::newRow("max lines") << "maxLines" << 5 << 10000;
  }
  void spinBoxRanges() {
    QFETCH(QString, spin);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    Setup setup(std::nullopt);
    QCOMPARE(setup.find<QSpinBox>(qPrintable(spin))->minimum(), minimum);
    QCOMPARE(setup.find<QSpinBox>(qPrintable(spin))->maximum(), maximum);
    QCOMPARE(setup.find<QLineEdit>("scriptDirectory")->maxLength(), 64);
  }

  void statusBarShowsTheFocusedControlsText() {
    Setup setup(std::nullopt);
    QApplication::setActiveWindow(setup.screen.get());
    const std::pair<const char*, const char*> cases[] = {
        {"scriptDirectory", "Enter Script Folder Name"},
        {"browseButton", "Choose the script folder"},
        {"nameLength", "Enter the length of your name in QUAKE"},
        {"messageChar", "Default ASCII character for messages"},
        {"maxLines", "Maximum number of lines per message script"}};
    for (const auto& [control, status] : cases) {
      setup.find<QWidget>(control)->setFocus();
      QTRY_COMPARE(setup.screen->statusBar()->currentMessage(), QString::fromLatin1(status));
    }
  }

  void writeFailureIsReported() {
    Setup setup(std::nullopt);
    setup.storage.writeSetupFailure = {kDiskFull, {}, "SETUP.TPS could not be written (Disk Full).", false};
    setup.click("okButton");
    QCOMPARE(setup.prompter.captions(), QStringList{"Setup file not saved."});
    QCOMPARE(setup.prompter.asked[0].text, QStringLiteral("SETUP.TPS could not be written (Disk Full)."));
  }

  void chartOpensAndReturns() {
    Setup setup(std::vector<records::SetupRecord>{stored()});
    QStringList log;
    testing::ModalDriver driver(&log);
    driver.then([](QWidget* chart) { testing::clickButton(chart, "returnButton"); });
    QTest::mouseClick(setup.find<QPushButton>("chartButton"), Qt::LeftButton);
    QCOMPARE(log, QStringList{"QUAKEASCIICHARTSCREEN"});
    setup.click("okButton");
    QVERIFY(setup.storage.setupFile->front().toBytes() == stored().toBytes());
  }
};

QTEST_MAIN(SetupScreenTest)
#include "setup_screen_test.moc"
