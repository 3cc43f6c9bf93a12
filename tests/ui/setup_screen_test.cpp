// The setup window: defaults when the file holds no record, the trailing-backslash rule, the
// fields it carries through unchanged, OK and Cancel.
#include "ui/setup_screen.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>

#include "platform/errors.h"
#include "support/modal_driver.h"
#include "support/scripted_prompter.h"
#include "ui/memory_storage.h"

using namespace vorka;
using namespace vorka::ui;

namespace {

struct Setup {
  explicit Setup(std::optional<std::vector<records::SetupRecord>> file) {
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
  // With no setup file, or an empty one, the window shows the defaults and OK writes them.
  void defaultsWithoutARecord_data() {
    QTest::addColumn<bool>("fileExists");
    QTest::newRow("no file") << false;
    QTest::newRow("empty file") << true;
  }
  void defaultsWithoutARecord() {
    QFETCH(bool, fileExists);
    Setup setup(fileExists ? std::optional(std::vector<records::SetupRecord>{}) : std::nullopt);
    QCOMPARE(setup.screen->windowTitle(), QStringLiteral("Setup VORKA"));
    QCOMPARE(setup.find<QLineEdit>("scriptDirectory")->text(), QStringLiteral("C:\\GAMES\\QUAKE\\ID1\\"));
    QCOMPARE(setup.find<QSpinBox>("nameLength")->value(), 0);
    QCOMPARE(setup.find<QSpinBox>("messageChar")->value(), 11);
    QCOMPARE(setup.find<QSpinBox>("maxLines")->value(), 150);
    QVERIFY(setup.storage.setupFile.has_value());  // created empty on opening
    setup.click("okButton");
    QCOMPARE(setup.storage.setupFile->size(), std::size_t{1});
    const records::SetupRecord& written = setup.storage.setupFile->front();
    QVERIFY(written.QUAKECFGDIR == "C:\\GAMES\\QUAKE\\ID1\\");
    QCOMPARE(written.MESSAGECHAR, std::uint8_t{11});
    QCOMPARE(written.MAXLINESPERSCRIPT, std::int16_t{150});
    QVERIFY(written.toBytes() == setup.cfg.toBytes());
  }

  void trailingBackslashRule_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("storedAs");
    QTest::newRow("appended") << "D:\\QUAKE\\ID1"
                              << "D:\\QUAKE\\ID1\\";
    QTest::newRow("already there") << "D:\\QUAKE\\ID1\\"
                                   << "D:\\QUAKE\\ID1\\";
    QTest::newRow("a Linux directory ending in a slash") << "/home/q/id1/"
                                                         << "/home/q/id1/";
    QTest::newRow("a Linux directory without one") << "/home/q/id1"
                                                   << "/home/q/id1\\";
    QTest::newRow("empty") << ""
                           << "\\";
    QTest::newRow("trailing spaces dropped first") << "E:\\Q  "
                                                   << "E:\\Q\\";
    const QString full = QStringLiteral("C:\\") + QString(61, QLatin1Char('D'));
    QTest::newRow("all 64 characters stay without backslash") << full << full;
  }
  void trailingBackslashRule() {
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
