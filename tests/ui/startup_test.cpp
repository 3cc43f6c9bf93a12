// The start-up order: the first run (setup box, setup window, About box, message table), the
// run after a cancelled setup, a normal run, and a setup file that exists but cannot be read.
#include "ui/startup.h"

#include <QTest>
#include <QThread>

#include "platform/errors.h"
#include "support/modal_driver.h"
#include "support/records_fixture.h"
#include "support/scripted_prompter.h"
#include "ui/memory_storage.h"
#include "ui/message_table_screen.h"

using namespace vorka;
using namespace vorka::ui;
using vorka::ui::testing::clickButton;

namespace {

// Runs the program once on `storage`; the windows are closed with the named buttons in the order
// they appear. Returns the log of boxes and windows in the order they were shown.
QStringList runOnce(MemoryStorage& storage, const std::vector<const char*>& buttons) {
  QStringList log;
  testing::ScriptedPrompter prompter;
  prompter.log = &log;
  testing::ModalDriver driver(&log);
  for (const char* button : buttons) driver.then([button](QWidget* window) { clickButton(window, button); });
  runProgram(storage, prompter);
  return log;
}

}  // namespace

class StartupTest : public QObject {
  Q_OBJECT

 private slots:
  void firstRunWithSetupConfirmed() {
    QVERIFY(qputenv("HOME", "/home/player"));  // no Quake engine's folder there
    MemoryStorage storage;
    const QStringList log = runOnce(storage, {"okButton", "okButton", "quitButton"});
    QCOMPARE(log,
             (QStringList{"box:Setup file missing.", "SETUPSCREEN", "ABOUTBOXSCREEN", "MESSAGETABLESCREEN"}));
    QCOMPARE(storage.setupFile->size(), std::size_t{1});
    QVERIFY(storage.setupFile->front().QUAKECFGDIR == "/home/player/.local/share/vorka/scripts/");
    // Quitting at once leaves an existing, empty message file.
    QVERIFY(storage.messageFile.has_value() && storage.messageFile->empty());
    QCOMPARE(storage.calls,
             (std::vector<std::string>{"readSetup", "readSetupForWindow", "writeSetup", "readSetup",
                                       "loadMessages", "messagesUnchangedSinceLoad", "saveMessages"}));
  }

  // A cancelled first setup leaves an empty setup file: the About box and the table still follow,
  // and the next run shows neither the box nor the setup window.
  void firstRunWithSetupCancelledThenNextRun() {
    MemoryStorage storage;
    QCOMPARE(runOnce(storage, {"cancelButton", "okButton", "quitButton"}),
             (QStringList{"box:Setup file missing.", "SETUPSCREEN", "ABOUTBOXSCREEN", "MESSAGETABLESCREEN"}));
    QVERIFY(storage.setupFile.has_value() && storage.setupFile->empty());
    QCOMPARE(runOnce(storage, {"okButton", "quitButton"}),
             (QStringList{"ABOUTBOXSCREEN", "MESSAGETABLESCREEN"}));
  }

  void normalRunKeepsTheMessages() {
    MemoryStorage storage;
    storage.setupFile = std::vector<records::SetupRecord>{records::SetupRecord::setupDefaults()};
    const std::vector<records::MessageRecord> messages{testing::message("ONE", "1.CFG"),
                                                       testing::message("TWO", "2.CFG")};
    storage.messageFile = messages;
    QCOMPARE(runOnce(storage, {"okButton", "quitButton"}),
             (QStringList{"ABOUTBOXSCREEN", "MESSAGETABLESCREEN"}));
    QCOMPARE(storage.messageFile->size(), messages.size());
    for (std::size_t i = 0; i < messages.size(); ++i) {
      QVERIFY(testing::sameMessage((*storage.messageFile)[i], messages[i]));
    }
  }

  // The list is read while the About box is up. When another program saves the file meanwhile,
  // the table reads it again as its window opens, and shows (and at the end saves) the new list.
  void aListSavedByAnotherProgramWhileTheAboutBoxIsUpIsReadAgain() {
    MemoryStorage storage;
    storage.setupFile = std::vector<records::SetupRecord>{records::SetupRecord::setupDefaults()};
    storage.messageFile = std::vector<records::MessageRecord>{testing::message("OLD", "1.CFG")};
    const std::vector<records::MessageRecord> newer{testing::message("NEW", "1.CFG"),
                                                    testing::message("TWO", "2.CFG")};
    QStringList log;
    testing::ScriptedPrompter prompter;
    prompter.log = &log;
    testing::ModalDriver driver(&log);
    int rows = -1;
    driver.then([&](QWidget* about) {
      while (storage.loadsEnded == 0) QThread::msleep(1);  // the read ahead has ended
      storage.messageFile = newer;
      storage.changedSinceLoad = true;
      clickButton(about, "okButton");
    });
    driver.then([&](QWidget* window) {
      rows = static_cast<MessageTableScreen*>(window)->list().rowCount();
      clickButton(window, "quitButton");
    });
    runProgram(storage, prompter);
    QCOMPARE(log, (QStringList{"ABOUTBOXSCREEN", "MESSAGETABLESCREEN"}));
    QCOMPARE(rows, 2);
    QCOMPARE(storage.calls,
             (std::vector<std::string>{"readSetup", "loadMessages", "messagesUnchangedSinceLoad",
                                       "loadMessages", "saveMessages"}));
    QVERIFY(testing::sameMessage(storage.messageFile->front(), newer.front()));
  }

  // A setup file that exists but cannot be opened is named with its error; it is not taken for a
  // missing file, so no setup window offers to replace it.
  void unreadableSetupIsReportedNotTakenForMissing() {
    MemoryStorage storage;
    storage.setupFile = std::vector<records::SetupRecord>{records::SetupRecord::setupDefaults()};
    storage.readSetupFailure = {
        kInvalidRecordDeclaration, {}, "SETUP.TPS could not be read: Invalid Record Declaration", false};
    QCOMPARE(runOnce(storage, {"okButton", "quitButton"}),
             (QStringList{"box:Setup file not read.", "ABOUTBOXSCREEN", "MESSAGETABLESCREEN"}));
  }
};

QTEST_MAIN(StartupTest)
#include "startup_test.moc"
