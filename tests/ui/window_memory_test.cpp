// Window places and the font dialogs' folder, remembered between runs in a settings file of the
// test's own: the first run keeps the layouts' sizes and the toolkit's places; later runs put
// each window back where it was closed; without a settings file nothing is kept.
#include "ui/window_memory.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "data/font_file.h"
#include "platform/file_system.h"
#include "support/scripted_prompter.h"
#include "ui/font_edit_window.h"
#include "ui/quake_ascii_chart_screen.h"

using namespace vorka;
using namespace vorka::ui;

class WindowMemoryTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    dirs = std::make_unique<QTemporaryDir>();
    QVERIFY(dirs->isValid());
    setWindowMemoryFile(dirs->filePath(QStringLiteral("windows.conf")));
  }
  void cleanup() { setWindowMemoryFile({}); }

  void windowsComeBackWhereTheyWereClosed() {
    QPoint firstPlace;
    QSize layoutSize;
    {
      QuakeAsciiChartScreen chart;
      layoutSize = chart.size();
      chart.show();
      firstPlace = chart.pos();
      chart.move(firstPlace + QPoint(37, 21));
      chart.hide();
    }
    QuakeAsciiChartScreen again;
    again.show();
    QCOMPARE(again.pos(), firstPlace + QPoint(37, 21));
    QCOMPARE(again.size(), layoutSize);
  }

  void nothingIsKeptWithoutASettingsFile() {
    setWindowMemoryFile({});
    {
      QuakeAsciiChartScreen chart;
      chart.show();
      chart.move(chart.pos() + QPoint(50, 50));
      chart.hide();
    }
    QVERIFY(QDir(dirs->path()).entryList(QDir::Files).isEmpty());
    QCOMPARE(lastDialogFolder(QStringLiteral("fontFiles")), QString());
  }

  // The first font dialog of a run opens in the folder the last run chose; within a run the
  // window's own dialog path rules, as before.
  void fontDialogsStartInTheFolderChosenLast() {
    const QString fonts = dirs->filePath(QStringLiteral("fonts"));
    QVERIFY(QDir().mkpath(fonts));
    data::FontFileName name;
    {
      ui::testing::ScriptedPrompter prompter;
      FontEditWindow window(nullptr, prompter, platform::systemFileSystem(), name);
      prompter.fileAnswers.push_back(fonts + QStringLiteral("/MINE.FNT"));
      QTest::mouseClick(window.findChild<QWidget*>(QStringLiteral("saveAsButton")), Qt::LeftButton);
      QCOMPARE(prompter.fileDialogs.size(), std::size_t{1});
      QCOMPARE(prompter.fileDialogs[0].initialName, QString());  // the first run
    }
    ui::testing::ScriptedPrompter prompter;
    FontEditWindow window(nullptr, prompter, platform::systemFileSystem(), name);
    prompter.fileAnswers.push_back(std::nullopt);
    prompter.fileAnswers.push_back(std::nullopt);
    QTest::mouseClick(window.findChild<QWidget*>(QStringLiteral("loadButton")), Qt::LeftButton);
    QCOMPARE(prompter.fileDialogs.size(), std::size_t{1});
    QCOMPARE(prompter.fileDialogs[0].initialName, fonts);
  }

 private:
  std::unique_ptr<QTemporaryDir> dirs;
};

QTEST_MAIN(WindowMemoryTest)
#include "window_memory_test.moc"
