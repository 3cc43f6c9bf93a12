// The program on real files: VORKA.TPS and SETUP.TPS in a temporary working directory, read and
// written through FileStorage by whole runs of the program driven as a user would: the start-up
// order of a first run, of a run after a cancelled setup and of a normal run, the list and the
// setup kept from one run to the next, a damaged message file kept, a read-only folder read, and
// failed saves reported.
#include "ui/file_storage.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "data/message_file.h"
#include "data/setup_file.h"
#include "data/system_declarations.h"
#include "platform/errors.h"
#include "platform/fault_injecting_file_system.h"
#include "platform/file_system.h"
#include "platform/forwarding_file_system.h"
#include "support/modal_driver.h"
#include "support/records_fixture.h"
#include "support/scripted_prompter.h"
#include "tests/support/tps_builder.h"
#include "tests/support/tps_tables.h"
#include "tps/format.h"
#include "ui/message_table_screen.h"
#include "ui/startup.h"

using namespace vorka;
using namespace vorka::ui;
using testing::ModalDriver;

namespace {

using Step = ModalDriver::Step;
using Messages = std::vector<records::MessageRecord>;

platform::FileSystem& disk() {
  return platform::systemFileSystem();
}

// One run of the program; `log` holds the windows and boxes in the order they were shown.
struct Run {
  QStringList log;
  testing::ScriptedPrompter prompter;

  // Runs the program on `fs`, a new storage as a new process would have; each step acts on the
  // next modal window that appears.
  void go(platform::FileSystem& fs, const std::vector<Step>& steps) {
    prompter.log = &log;
    ModalDriver driver(&log);
    for (const Step& step : steps) driver.then(step);
    FileStorage storage(fs);
    runProgram(storage, prompter);
  }
  const MessageBoxRequest* box(const QString& caption) const {
    for (const MessageBoxRequest& request : prompter.asked)
      if (request.caption == caption) return &request;
    return nullptr;
  }
};

Step press(const char* button) {
  return [button](QWidget* window) { testing::clickButton(window, button); };
}

// Clicks `button` once the current step has returned: a button that opens another modal window
// must not be clicked from inside a step, whose timer would not fire again in the nested loop.
void pressLater(QWidget* window, const char* button) {
  auto* target = window->findChild<QPushButton*>(QLatin1String(button));
  QVERIFY2(target, button);
  QMetaObject::invokeMethod(
      target, [target] { QTest::mouseClick(target, Qt::LeftButton); }, Qt::QueuedConnection);
}

// Replaces the contents of the entry or spin box `name` by `text`, typed.
void type(QWidget* window, const char* name, const QString& text) {
  auto* control = window->findChild<QWidget*>(QLatin1String(name));
  QVERIFY2(control, name);
  control->setFocus();
  QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(control, text);
}

void click(QWidget* window, const char* name) {
  auto* control = window->findChild<QWidget*>(QLatin1String(name));
  QVERIFY2(control, name);
  QTest::mouseClick(control, Qt::LeftButton);
}

// The message table's list as it is now.
Messages listOf(QWidget* table) {
  return qobject_cast<MessageTableScreen*>(table)->list().messages();
}

// The disk, where each open of VORKA.TPS waits until release(): a load that takes its time.
class HeldMessageFile final : public platform::ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  ~HeldMessageFile() override { release(); }
  void release() {
    released_ = true;
    released_.notify_all();
  }
  int open(const std::string& path, const platform::OpenMode& mode,
           std::unique_ptr<platform::File>* file) override {
    if (path.ends_with("/VORKA.TPS")) released_.wait(false);
    return ForwardingFileSystem::open(path, mode, file);
  }

 private:
  std::atomic<bool> released_{false};
};

// `log` with the notices of the message list's load after the table's own entry. They come once
// the table has shown, and the driver notes the table at a turn of the event loop of its own,
// before or after them.
QStringList noticesAfterTheTable(QStringList log) {
  const qsizetype table = log.indexOf(QStringLiteral("MESSAGETABLESCREEN"));
  qsizetype first = table;
  while (first > 0 && log[first - 1].startsWith(QStringLiteral("box:"))) --first;
  if (table > 0) log.move(table, first);
  return log;
}

QByteArray contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

Messages messagesIn(std::string_view name) {
  Messages list;
  const data::TableRead read = data::readMessageFile(disk(), name, &list);
  return read.code == kOk ? list : Messages{};
}

void writeSetup(const records::SetupRecord& cfg) {
  data::SetupFile file(disk());
  QCOMPARE(file.write(cfg).code, int{kOk});
}

void writeMessages(const Messages& list) {
  std::string written;
  QCOMPARE(data::writeMessageFile(disk(), data::kMessageFileName, list, &written), int{kOk});
}

QString text(const records::MessageRecord& message) {
  return QString::fromLatin1(message.MESSAGETEXT.clipped());
}

// An update form adding a message, fed by `preview`.
struct ListForm {
  explicit ListForm(MessagePreviewSource preview) {
    screen = std::make_unique<UpdateMessageScreen>(nullptr, prompter, list, workingCopy, UpdateRequest::kAdd,
                                                   0, std::move(preview));
  }
  testing::ScriptedPrompter prompter;
  MessageListModel list;
  records::MessageRecord workingCopy;
  std::unique_ptr<UpdateMessageScreen> screen;
};

}  // namespace

class FileStorageTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    previous_ = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir_->path()));
  }
  void cleanup() {
    QVERIFY(QDir::setCurrent(previous_));
    dir_.reset();
  }

  // The first run in an empty directory, setup cancelled: the box, the setup window, the About
  // box, the table; both files exist afterwards, the setup file without a record. The next run
  // shows neither the box nor the setup window.
  void firstRunCancelledThenEmptySetupFile() {
    Run first;
    first.go(disk(), {press("cancelButton"), press("okButton"), press("quitButton")});
    QCOMPARE(first.log,
             (QStringList{"box:Setup file missing.", "SETUPSCREEN", "ABOUTBOXSCREEN", "MESSAGETABLESCREEN"}));
    QCOMPARE(first.prompter.asked.front().text,
             QStringLiteral("The Setup file is missing, please setup the program now."));
    QVERIFY(first.prompter.asked.front().icon == PromptIcon::kWarning);
    QVERIFY(QFile::exists(QStringLiteral("SETUP.TPS")) && QFile::exists(QStringLiteral("VORKA.TPS")));
    records::SetupRecord cfg;
    cfg.clear();
    bool found = true;
    data::SetupFile setup(disk());
    QCOMPARE(setup.readForWindow(&cfg, &found).code, int{kOk});
    QVERIFY(!found);

    Run second;
    second.go(disk(), {press("okButton"), press("quitButton")});
    QCOMPARE(second.log, (QStringList{"ABOUTBOXSCREEN", "MESSAGETABLESCREEN"}));
    QVERIFY(messagesIn(data::kMessageFileName).empty());
  }

  // The setup confirmed on the first run is what the next, normal run starts with: a message
  // drawn with the setup's character lands in the setup's directory before the setup window is
  // opened again, and the window then shows the stored values.
  void setupOfTheFirstRunReadAtTheNextStart() {
    const QString scripts = dir_->filePath(QStringLiteral("scripts"));
    QVERIFY(QDir().mkpath(scripts));
    Run first;
    first.go(disk(), {[&](QWidget* setup) {
                        type(setup, "scriptDirectory", scripts);  // no final backslash
                        type(setup, "nameLength", QStringLiteral("7"));
                        type(setup, "messageChar", QStringLiteral("42"));
                        type(setup, "maxLines", QStringLiteral("60"));
                        testing::clickButton(setup, "okButton");
                      },
                      press("okButton"), press("quitButton")});
    QCOMPARE(first.log,
             (QStringList{"box:Setup file missing.", "SETUPSCREEN", "ABOUTBOXSCREEN", "MESSAGETABLESCREEN"}));

    QStringList shown;  // what the setup window of the next run shows
    Run normal;
    normal.go(disk(),
              {press("okButton"), [](QWidget* table) { pressLater(table, "addButton"); },
               [](QWidget* form) {
                 type(form, "messageText", QStringLiteral("HI"));
                 type(form, "scriptName", QStringLiteral("HI.CFG"));
                 type(form, "messageChar", QStringLiteral("0"));  // the setup's character
                 testing::clickButton(form, "okButton");
               },
               [](QWidget* table) {
                 testing::clickButton(table, "generateButton");
                 pressLater(table, "setupButton");
               },
               [&](QWidget* setup) {
                 shown.append(setup->findChild<QLineEdit*>(QStringLiteral("scriptDirectory"))->text());
                 for (const char* name : {"nameLength", "messageChar", "maxLines"})
                   shown.append(setup->findChild<QAbstractSpinBox*>(QLatin1String(name))->text());
                 testing::clickButton(setup, "cancelButton");
               },
               press("quitButton")});
    QCOMPARE(normal.log,
             (QStringList{"ABOUTBOXSCREEN", "MESSAGETABLESCREEN", "UPDATEMESSAGESCREEN", "MESSAGETABLESCREEN",
                          "box:Message Script Saved.", "SETUPSCREEN", "MESSAGETABLESCREEN"}));
    QCOMPARE(shown, (QStringList{scripts + QStringLiteral("/"), "7", "42", "60"}));
    const MessageBoxRequest* saved = normal.box(QStringLiteral("Message Script Saved."));
    QVERIFY(saved && saved->icon == PromptIcon::kInformation);
    const QByteArray script = contents(QDir(scripts).filePath(QStringLiteral("HI.CFG")));
    QVERIFY(script.startsWith("SAY \""));
    QVERIFY(script.contains('*') && !script.contains('\x0B'));
  }

  // Two messages added with every field set, Quit, a new start: the same list in the same order,
  // byte for byte.
  void messagesKeptFromOneRunToTheNext() {
    writeSetup(records::SetupRecord::setupDefaults());
    Messages atQuit;
    Run first;
    first.go(disk(), {press("okButton"), [](QWidget* table) { pressLater(table, "addButton"); },
                      [](QWidget* form) {
                        type(form, "messageText", QStringLiteral("GOOD GAME  ALL"));
                        type(form, "scriptName", QStringLiteral("GG.CFG"));
                        type(form, "scrollDelay", QStringLiteral("7"));
                        type(form, "rowDelay", QStringLiteral("40"));
                        type(form, "messageChar", QStringLiteral("0"));
                        click(form, "anonymous");
                        click(form, "oldQuake");
                        click(form, "direction4");
                        click(form, "fullLine3");
                        testing::clickButton(form, "okButton");
                      },
                      [](QWidget* table) { pressLater(table, "addButton"); },
                      [](QWidget* form) {
                        type(form, "messageText", QString::fromLatin1("CAF\xC9 \xFF"));
                        type(form, "scriptName", QStringLiteral("B.CFG"));
                        type(form, "scrollDelay", QStringLiteral("255"));
                        type(form, "rowDelay", QStringLiteral("1"));
                        type(form, "font", QStringLiteral("OTHER.FNT"));
                        type(form, "messageChar", QStringLiteral("255"));
                        click(form, "direction2");
                        testing::clickButton(form, "okButton");
                      },
                      [&](QWidget* table) {
                        atQuit = listOf(table);
                        testing::clickButton(table, "quitButton");
                      }});
    QCOMPARE(atQuit.size(), std::size_t{2});
    QCOMPARE(text(atQuit[0]), QStringLiteral("GOOD GAME  ALL"));
    QCOMPARE(int{atQuit[0].SCROLLDELAY}, 7);
    QCOMPARE(int{atQuit[0].SCROLLDIRECTION}, 4);
    QCOMPARE(int{atQuit[0].FULLLINESCROLL}, 3);
    QCOMPARE(int{atQuit[0].ANONYMOUS}, 1);
    QCOMPARE(int{atQuit[0].OLDQUAKE}, 0);
    QCOMPARE(int{atQuit[0].MESSAGECHAR}, 0);
    QVERIFY(atQuit[1].MESSAGETEXT.clipped() == "CAF\xC9 \xFF");
    QVERIFY(atQuit[1].FONT.clipped() == "OTHER.FNT");
    QCOMPARE(int{atQuit[1].MESSAGECHAR}, 255);
    QVERIFY(first.prompter.asked.empty());

    Messages atStart;
    Run second;
    second.go(disk(), {press("okButton"), [&](QWidget* table) {
                         atStart = listOf(table);
                         testing::clickButton(table, "quitButton");
                       }});
    QCOMPARE(atStart.size(), atQuit.size());
    for (std::size_t i = 0; i < atQuit.size(); ++i) QVERIFY(testing::sameMessage(atStart[i], atQuit[i]));
    QVERIFY(second.prompter.asked.empty());
  }

  // Quit pressed while a long list is still being read: the window has shown without its rows,
  // the press waits for them, and the file keeps every message.
  void quitBeforeTheListIsReadKeepsEveryMessage() {
    writeSetup(records::SetupRecord::setupDefaults());
    Messages stored;
    for (int i = 0; i < 2000; ++i) stored.push_back(testing::message("M" + std::to_string(i), "M.CFG"));
    writeMessages(stored);
    HeldMessageFile held(disk());
    bool shownEmpty = false;
    Run run;
    run.go(held, {press("okButton"), [&](QWidget* table) {
                    shownEmpty = !qobject_cast<MessageTableScreen*>(table)->listLoaded() &&
                                 qobject_cast<MessageTableScreen*>(table)->view().rowCount() == 0;
                    std::jthread releaser([&held] {
                      std::this_thread::sleep_for(std::chrono::milliseconds(20));
                      held.release();
                    });
                    testing::clickButton(table, "quitButton");
                  }});
    QVERIFY(shownEmpty);
    QCOMPARE(run.log, (QStringList{"ABOUTBOXSCREEN", "MESSAGETABLESCREEN"}));
    const Messages after = messagesIn(data::kMessageFileName);
    QCOMPARE(after.size(), stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i) QVERIFY(testing::sameMessage(after[i], stored[i]));
  }

  // A message file that cannot be read is reported at the start with its name; after Quit it is
  // still there byte for byte, and the list is in a file beside it whose name is shown.
  void damagedMessageFileKeptAndListSavedBeside() {
    QFETCH(QByteArray, damaged);
    writeSetup(records::SetupRecord::setupDefaults());
    {
      QFile file(QStringLiteral("VORKA.TPS"));
      QVERIFY(file.open(QIODevice::WriteOnly) && file.write(damaged) == damaged.size());
    }
    Run run;
    run.go(disk(), {press("okButton"), [](QWidget* table) { pressLater(table, "addButton"); },
                    [](QWidget* form) {
                      type(form, "messageText", QStringLiteral("NEW"));
                      type(form, "scriptName", QStringLiteral("NEW.CFG"));
                      testing::clickButton(form, "okButton");
                    },
                    press("quitButton")});
    QCOMPARE(noticesAfterTheTable(run.log),
             (QStringList{"ABOUTBOXSCREEN", "MESSAGETABLESCREEN", "box:Message file not read.",
                          "UPDATEMESSAGESCREEN", "MESSAGETABLESCREEN", "box:Message file kept."}));
    const MessageBoxRequest* notRead = run.box(QStringLiteral("Message file not read."));
    const MessageBoxRequest* kept = run.box(QStringLiteral("Message file kept."));
    QVERIFY(notRead && kept);
    QVERIFY(notRead->icon == PromptIcon::kWarning);
    QVERIFY2(notRead->text.contains(dir_->filePath(QStringLiteral("VORKA.TPS"))), qPrintable(notRead->text));
    QVERIFY(kept->icon == PromptIcon::kWarning);
    QVERIFY2(kept->text.contains(dir_->filePath(QStringLiteral("VORKA-1.TPS"))), qPrintable(kept->text));

    QCOMPARE(contents(QStringLiteral("VORKA.TPS")), damaged);
    const Messages beside = messagesIn("VORKA-1");
    QVERIFY(!beside.empty());
    QCOMPARE(text(beside.back()), QStringLiteral("NEW"));
  }
  void damagedMessageFileKeptAndListSavedBeside_data() {
    QTest::addColumn<QByteArray>("damaged");
    QTest::newRow("not a TPS file") << QByteArray(2048, 'x');
    // A real file of many messages cut in the middle.
    Messages many;
    for (int i = 0; i < 400; ++i)
      many.push_back(testing::message(QStringLiteral("MESSAGE %1").arg(i).toStdString(), "M.CFG"));
    QTemporaryDir scratch;
    std::string written;
    const std::string name = scratch.filePath(QStringLiteral("FULL")).toStdString();
    QCOMPARE(data::writeMessageFile(disk(), name, many, &written), int{kOk});
    const QByteArray whole = contents(QString::fromStdString(written));
    QVERIFY(whole.size() > 4096);
    QTest::newRow("cut in the middle") << whole.left(whole.size() / 2);
  }

  // One damaged page among 32757 messages: the table shows every message the other pages hold,
  // also those after the damage, and the box says how many could not be read. The damaged file is
  // kept byte for byte; the list goes beside it.
  void damagedPageInALargeFileShowsEveryReadableMessage() {
    writeSetup(records::SetupRecord::setupDefaults());
    Messages stored;
    for (std::size_t i = 0; i < data::kMaxMessages - 10; ++i) {
      stored.push_back(testing::message("MESSAGE " + std::to_string(i), "M.CFG"));
    }
    std::vector<tps::Bytes> images;
    for (const records::MessageRecord& message : stored) {
      const records::MessageRecord::Bytes bytes = message.toBytes();
      images.emplace_back(bytes.begin(), bytes.end());
    }
    const tps::testing::BuiltFile sound =
        tps::testing::buildFile(tps::testing::tableRecords(data::messageDeclaration(), images),
                                {.lastNumber = tps::testing::lastNumberOf(images)});
    // Leaves come first in key order; the empty record leads the first one.
    const std::size_t leaf = 40;
    QVERIFY(sound.pages[leaf].level == 0);
    std::size_t first = 0;
    for (std::size_t i = 0; i < leaf; ++i) first += sound.pages[i].recordCount;
    first -= 1;
    const std::size_t lost = sound.pages[leaf].recordCount;
    Messages readable = stored;
    readable.erase(readable.begin() + static_cast<std::ptrdiff_t>(first),
                   readable.begin() + static_cast<std::ptrdiff_t>(first + lost));
    tps::Bytes damaged = sound.bytes;
    tps::testing::patchLittle16(damaged, tps::pageOffset(sound.pages[leaf].number) + tps::kStoredSizeOffset,
                                7);
    const QByteArray before(reinterpret_cast<const char*>(damaged.data()),
                            static_cast<qsizetype>(damaged.size()));
    {
      QFile file(QStringLiteral("VORKA.TPS"));
      QVERIFY(file.open(QIODevice::WriteOnly) && file.write(before) == before.size());
    }

    Messages shown;
    Run run;
    run.go(disk(), {press("okButton"), [&](QWidget* table) {
                      shown = listOf(table);
                      testing::clickButton(table, "quitButton");
                    }});
    QCOMPARE(noticesAfterTheTable(run.log),
             (QStringList{"ABOUTBOXSCREEN", "MESSAGETABLESCREEN", "box:Message file not read.",
                          "box:Message file kept."}));
    QCOMPARE(shown.size(), readable.size());
    for (std::size_t i = 0; i < shown.size(); ++i)
      QVERIFY2(testing::sameMessage(shown[i], readable[i]), qPrintable(QString::number(i)));
    const MessageBoxRequest* notRead = run.box(QStringLiteral("Message file not read."));
    QVERIFY(notRead);
    QVERIFY2(notRead->text.contains(QStringLiteral("%1 messages could not be read").arg(lost)),
             qPrintable(notRead->text));
    QCOMPARE(contents(QStringLiteral("VORKA.TPS")), before);
    QCOMPARE(messagesIn("VORKA-1").size(), readable.size());
  }

  // A data folder that cannot be written: the table shows every message, a message is generated
  // into the script directory, and the window says once that changes cannot be saved there. Quit
  // writes nothing and says nothing more.
  void readOnlyFolderShowsEveryMessageAndSaysSoOnce() {
    QTemporaryDir scripts;
    records::SetupRecord cfg = records::SetupRecord::setupDefaults();
    cfg.QUAKECFGDIR = (scripts.path() + QStringLiteral("/")).toStdString();
    writeSetup(cfg);
    Messages stored;
    for (int i = 0; i < 50; ++i) stored.push_back(testing::message("M" + std::to_string(i), "M.CFG"));
    writeMessages(stored);
    const QDir folder(dir_->path());
    QMap<QString, QByteArray> before;
    for (const QString& name : folder.entryList(QDir::Files)) before[name] = contents(name);
    platform::FaultInjectingFileSystem readOnly(disk());
    readOnly.writeProtect(dir_->path().toStdString());

    Messages shown;
    Run run;
    run.go(readOnly, {press("okButton"), [&](QWidget* table) {
                        shown = listOf(table);
                        testing::clickButton(table, "generateButton");
                        testing::clickButton(table, "quitButton");
                      }});
    QCOMPARE(noticesAfterTheTable(run.log), (QStringList{"ABOUTBOXSCREEN", "MESSAGETABLESCREEN",
                                                         "box:Message file", "box:Message Script Saved."}));
    QCOMPARE(shown.size(), stored.size());
    for (std::size_t i = 0; i < shown.size(); ++i) QVERIFY(testing::sameMessage(shown[i], stored[i]));
    const MessageBoxRequest* told = run.box(QStringLiteral("Message file"));
    QVERIFY(told);
    QVERIFY2(told->text.contains(QStringLiteral("cannot be saved there")), qPrintable(told->text));
    QVERIFY(contents(QDir(scripts.path()).filePath(QStringLiteral("M.CFG"))).startsWith("SAY \""));
    QMap<QString, QByteArray> after;
    for (const QString& name : folder.entryList(QDir::Files)) after[name] = contents(name);
    QCOMPARE(after, before);
  }

  // Saves that fail (a full disk) are reported with the file's name; the files keep what they held.
  void failedSavesReported() {
    writeSetup(records::SetupRecord::setupDefaults());
    writeMessages({testing::message("OLD", "OLD.CFG")});
    const QByteArray setupBefore = contents(QStringLiteral("SETUP.TPS"));
    const QByteArray messagesBefore = contents(QStringLiteral("VORKA.TPS"));
    platform::FaultInjectingFileSystem full(disk());
    full.fail(platform::Call::kWrite, 1, kDiskFull, /*persistent=*/true);
    Run run;
    run.go(full, {press("okButton"), [](QWidget* table) { pressLater(table, "setupButton"); },
                  press("okButton"), press("quitButton")});
    QCOMPARE(run.log,
             (QStringList{"ABOUTBOXSCREEN", "MESSAGETABLESCREEN", "SETUPSCREEN", "box:Setup file not saved.",
                          "MESSAGETABLESCREEN", "box:Message file not saved."}));
    const QString diskFull = QString::number(kDiskFull);
    for (const auto& [caption, file] :
         {std::pair{"Setup file not saved.", "SETUP.TPS"}, {"Message file not saved.", "VORKA.TPS"}}) {
      const MessageBoxRequest* box = run.box(QLatin1String(caption));
      QVERIFY(box && box->icon == PromptIcon::kWarning);
      QVERIFY2(box->text.contains(dir_->filePath(QLatin1String(file))) && box->text.contains(diskFull),
               qPrintable(box->text));
    }
    QCOMPARE(contents(QStringLiteral("SETUP.TPS")), setupBefore);
    QCOMPARE(contents(QStringLiteral("VORKA.TPS")), messagesBefore);
  }

  // A save whose last write (the header after the commit) fails has its list in the file all the
  // same: the box says so rather than that it was not saved, and the list is there. When that
  // write fails once, the save's own access after it completes the file ("saved"); when every
  // write from then on fails, the file is left to its next open ("not completed").
  void saveFailedAfterItsCommitIsReportedAsSaved() {
    writeSetup(records::SetupRecord::setupDefaults());
    writeMessages({testing::message("KEPT", "KEPT.CFG")});
    const auto quitAtOnce = [](platform::FileSystem& fs, Run& run) {
      run.go(fs, {press("okButton"), press("quitButton")});
    };
    std::uint64_t writes = 0;
    {
      platform::FaultInjectingFileSystem counting(disk());
      Run run;
      quitAtOnce(counting, run);
      writes = counting.count(platform::Call::kWrite);
    }
    QVERIFY(writes > 1);
    for (const auto& [persistent, caption] :
         {std::pair{false, "box:Message file saved."}, {true, "box:Message file not completed."}}) {
      platform::FaultInjectingFileSystem lastWriteFails(disk());
      lastWriteFails.fail(platform::Call::kWrite, writes, kDiskFull, persistent);
      Run run;
      quitAtOnce(lastWriteFails, run);
      QCOMPARE(run.log, (QStringList{"ABOUTBOXSCREEN", "MESSAGETABLESCREEN", QLatin1String(caption)}));
      const Messages stored = messagesIn(data::kMessageFileName);
      QCOMPARE(stored.size(), std::size_t{1});
      QCOMPARE(text(stored.front()), QStringLiteral("KEPT"));
    }
  }

  // The fonts offered in the update form: the readable "*.FNT" files of the data folder in any
  // case, sorted; names too long for the font field are left out.
  void fontFilesOfTheDataFolderAreOffered() {
    for (const char* name : {"b.fnt", "A.FNT", "NOTES.TXT", "FNT", "VERYLONGNAME.FNT"}) {
      QFile file(dir_->filePath(QLatin1String(name)));
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("C.FNT")));  // a folder is no font
    FileStorage storage(disk());
    QCOMPARE(storage.fontFileNames(), (std::vector<std::string>{"A.FNT", "b.fnt", "VERYLONGNAME.FNT"}));
    const MessagePreviewSource preview = previewSource(storage, records::SetupRecord::setupDefaults());
    QCOMPARE(preview.fonts, (QStringList{"A.FNT", "b.fnt"}));

    ListForm form(preview);
    auto* choice = form.screen->findChild<QComboBox*>(QStringLiteral("font"));
    QVERIFY(choice && choice->isEditable());
    QCOMPARE(choice->count(), 2);
    QCOMPARE(choice->currentText(), QStringLiteral("DEFFONT.FNT"));  // the message's own
    choice->setCurrentIndex(1);
    QCOMPARE(form.screen->collect().FONT.clipped(), std::string_view("b.fnt"));
  }

  // The installed default font draws a new message, and the script is written for real.
  void defaultFontAndRealScripts() {
    FileStorage storage(disk());
    records::LetterTable letters;
    QCOMPARE(storage.fillLetterTable("DEFFONT.FNT", &letters).code, int{kOk});
    QVERIFY(letters.find('H') != nullptr);
    QCOMPARE(storage.fillLetterTable("OTHER.FNT", &letters).code, int{kFileNotFound});
    QVERIFY(letters.empty());

    records::SetupRecord cfg = records::SetupRecord::setupDefaults();
    cfg.QUAKECFGDIR = (dir_->path() + QStringLiteral("/")).toStdString();
    QVERIFY(storage.fillLetterTable("DEFFONT.FNT", &letters).code == kOk);
    generation::GenerationState state;
    const auto result = storage.generate(testing::message("HI", "HI.CFG"), cfg, letters, state);
    QCOMPARE(result.code, int{kOk});
    QCOMPARE(QString::fromStdString(result.caption), QStringLiteral("Message Script Saved."));
    const QByteArray script = contents(dir_->filePath(QStringLiteral("HI.CFG")));
    QVERIFY(script.startsWith("SAY \""));
    QVERIFY(script.contains('\x0B'));  // the default message character draws the ink
  }

 private:
  std::unique_ptr<QTemporaryDir> dir_;
  QString previous_;
};

QTEST_MAIN(FileStorageTest)
#include "file_storage_test.moc"
