// The message table window: the list and its model, the list-dependent buttons, the selection
// rule, each request through the update form, generation, and the save when the window closes.
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <atomic>
#include <chrono>
#include <thread>

#include "data/message_file.h"
#include "platform/errors.h"
#include "platform/threads.h"
#include "support/modal_driver.h"
#include "support/records_fixture.h"
#include "support/scripted_prompter.h"
#include "ui/memory_storage.h"
#include "ui/message_table_screen.h"

using namespace vorka;
using namespace vorka::ui;
using vorka::ui::testing::clickButton;
using vorka::ui::testing::message;

namespace {

// The window over an in-memory message file, shown once its list has come in; with `held`, shown
// at once while the load waits until release() (or the end of the test).
struct Table {
  explicit Table(std::vector<records::MessageRecord> messages, bool held = false) {
    storage.messageFile = std::move(messages);
    if (held) storage.whileLoading = [this] { released.wait(false); };
    screen = std::make_unique<MessageTableScreen>(nullptr, prompter, storage, cfg);
    screen->show();
    if (!held) (void)QTest::qWaitFor([this] { return screen->listLoaded(); });
  }
  ~Table() {
    release();
    screen.reset();  // joins the load
  }
  void release() {
    released = true;
    released.notify_all();
  }
  QPushButton* button(const char* name) { return screen->findChild<QPushButton*>(QLatin1String(name)); }
  void click(const char* name) { QTest::mouseClick(button(name), Qt::LeftButton); }
  QStringList texts() const {
    QStringList result;
    for (const auto& m : screen->list().messages())
      result.append(QString::fromLatin1(m.MESSAGETEXT.clipped()));
    return result;
  }
  QString shown(int row, int column) {
    return screen->list().data(screen->list().index(row, column)).toString();
  }

  testing::ScriptedPrompter prompter;
  MemoryStorage storage;
  records::SetupRecord cfg = records::SetupRecord::setupDefaults();
  std::unique_ptr<MessageTableScreen> screen;
  QStringList log;
  testing::ModalDriver driver{&log};
  std::atomic<bool> released{false};
};

// A form step: type into the entries that are named, then press Ok.
testing::ModalDriver::Step fill(QString text, QString script) {
  // Captures by value, because the step runs only when a form opens, after fill has returned. A
  // null string leaves its entry alone, so fill({}, {}) just presses Ok on what the form already
  // holds.
  return [text, script](QWidget* form) {
    if (!text.isNull()) QTest::keyClicks(form->findChild<QLineEdit*>(QStringLiteral("messageText")), text);
    if (!script.isNull()) QTest::keyClicks(form->findChild<QLineEdit*>(QStringLiteral("scriptName")), script);
    clickButton(form, "okButton");
  };
}

// A form step: type `text` after the message's text, then press `button`.
testing::ModalDriver::Step typeAtTheEnd(QString text, const char* button, QStringList* titles) {
  // End puts the cursor behind the existing text and drops any selection, so typing "2" into "A"
  // gives "A2" instead of replacing it. The title list is held by pointer and must outlive the
  // step.
  return [text, button, titles](QWidget* form) {
    titles->append(form->windowTitle());
    auto* entry = form->findChild<QLineEdit*>(QStringLiteral("messageText"));
    QTest::keyClick(entry, Qt::Key_End);
    QTest::keyClicks(entry, text);
    clickButton(form, button);
  };
}

}  // namespace

class MessageTableTest : public QObject {
  Q_OBJECT

 private slots:
  void titleAndColumns() {
    // The text has 29 characters, so the last four must be missing from the column, while the 12
    // characters of the script name fit whole.
    Table table({message("12345678901234567890123456789", "LONGNAME.CFG")});
    QCOMPARE(table.screen->windowTitle(), QStringLiteral("VORKA 1.5 - Message Table"));
    auto& model = table.screen->list();
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Message"));
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("CFG Name"));
    QCOMPARE(table.shown(0, 0), QStringLiteral("1234567890123456789012345"));  // the first 25
    QCOMPARE(table.shown(0, 1), QStringLiteral("LONGNAME.CFG"));
    auto* view = table.screen->findChild<QTreeView*>(QStringLiteral("messageList"));
    // The expected width goes through the screen's own unit conversion, so the check doesn't
    // depend on one pixel size.
    QCOMPARE(view->header()->sectionSize(0), table.screen->units().x(105));
  }

  void modelPassesTheModelTester() {
    Table table({message("A", "A.CFG"), message("B", "B.CFG")});
    // The tester listens to the model's signals and checks its consistency on each change, so it
    // has to exist before the changes below. In this mode a violation fails the running test.
    QAbstractItemModelTester tester(&table.screen->list(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    // One call for each kind of change: insert a row, change one in place, remove "B" from the
    // middle of three, then replace the whole list with an empty one.
    table.screen->list().append(message("C", "C.CFG"));
    table.screen->list().replace(0, message("A2", "A.CFG"));
    table.screen->list().remove(1);
    table.screen->list().setMessages({});
  }

  // Edit, Delete, Duplicate and Generate Message follow the list; the rest are always usable.
  void listDependentButtonsFollowTheList() {
    Table table({});
    const char* dependent[] = {"editButton", "deleteButton", "duplicateButton", "generateButton"};
    for (const char* name : dependent) QVERIFY2(!table.button(name)->isEnabled(), name);
    for (const char* name : {"addButton", "setupButton", "aboutButton", "fontEditButton", "quitButton"}) {
      QVERIFY2(table.button(name)->isEnabled(), name);
    }

    // The step is queued before the click, because the click opens a modal form and returns only
    // once that form is closed.
    table.driver.then(fill("HELLO", "HELLO.CFG"));
    table.click("addButton");
    QCOMPARE(table.texts(), QStringList{"HELLO"});
    for (const char* name : dependent) QVERIFY2(table.button(name)->isEnabled(), name);

    // Deleting also goes through a form, and Ok there confirms it. The only message goes, so the
    // buttons must switch off again.
    table.driver.then([](QWidget* form) { clickButton(form, "okButton"); });
    table.click("deleteButton");
    QCOMPARE(table.screen->list().rowCount(), 0);
    for (const char* name : dependent) QVERIFY2(!table.button(name)->isEnabled(), name);
    // Fails if a queued step was never used, that is, if an expected form didn't open.
    QVERIFY(table.driver.done());
  }

  void addIsRefusedUntilAScriptNameIsTyped() {
    Table table({});
    // One step covers both attempts, since the refused Ok leaves the same form open and no second
    // form appears.
    table.driver.then([&table](QWidget* form) {
      QTest::keyClicks(form->findChild<QLineEdit*>(QStringLiteral("messageText")), "HELLO");
      clickButton(form, "okButton");
      QCOMPARE(table.prompter.captions(), QStringList{"Error during save."});
      QCOMPARE(table.prompter.asked.back().text, QStringLiteral("Warning: No script name was entered."));
      QVERIFY(form->isVisible());
      // Only the script name is typed now. The "HELLO" found in the list afterwards shows that the
      // refusal kept the text already entered.
      QTest::keyClicks(form->findChild<QLineEdit*>(QStringLiteral("scriptName")), "HELLO.CFG");
      clickButton(form, "okButton");
    });
    table.click("addButton");
    QCOMPARE(table.texts(), QStringList{"HELLO"});
    QCOMPARE(table.screen->selectedRow(), 0);
  }

  // The row selected after each request: the first at opening, the new row after Add and
  // Duplicate, the same row after Edit, the next row (or the last) after Delete.
  void selectionAfterEachRequest_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("selected");  // before the request
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("selectedAfter");
    QTest::newRow("add") << "addButton" << 0 << QStringList{"A", "B", "C", "NEW"} << 3;
    // The copy of row 0 goes to the end of the list, index 3, and not next to its original.
    QTest::newRow("duplicate keeps the original")
        << "duplicateButton" << 0 << QStringList{"A", "B", "C", "A"} << 3;
    QTest::newRow("edit keeps the position") << "editButton" << 1 << QStringList{"A", "B", "C"} << 1;
    // With "B" gone, "C" moves up from 2 to 1, so the same index now means the next message.
    QTest::newRow("delete selects the next") << "deleteButton" << 1 << QStringList{"A", "C"} << 1;
    // Index 2 no longer exists after the delete, so the selection falls back to 1, the new last
    // row.
    QTest::newRow("delete of the last selects the last") << "deleteButton" << 2 << QStringList{"A", "B"} << 1;
  }
  void selectionAfterEachRequest() {
    QFETCH(QString, button);
    QFETCH(int, selected);
    QFETCH(QStringList, texts);
    QFETCH(int, selectedAfter);
    Table table({message("A", "A.CFG"), message("B", "B.CFG"), message("C", "C.CFG")});
    QCOMPARE(table.screen->selectedRow(), 0);
    auto* view = table.screen->findChild<QTreeView*>(QStringLiteral("messageList"));
    // Item views take mouse events on their viewport, and visualRect is in viewport coordinates.
    // The index must come from the view's own model.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(selected, 0)).center());
    QCOMPARE(table.screen->selectedRow(), selected);
    // Only Add starts without a usable record, so only it needs typing. The other three forms are
    // confirmed unchanged.
    table.driver.then(button == "addButton" ? fill("NEW", "NEW.CFG") : fill({}, {}));
    table.click(qPrintable(button));
    QCOMPARE(table.texts(), texts);
    QCOMPARE(table.screen->selectedRow(), selectedAfter);
  }

  // On the list, Insert adds, Delete deletes through the delete form and Enter edits.
  void keysOnTheListRunTheRequests() {
    Table table({message("A", "A.CFG"), message("B", "B.CFG")});
    auto* view = table.screen->findChild<QTreeView*>(QStringLiteral("messageList"));
    QStringList titles;
    table.driver.then(typeAtTheEnd(QStringLiteral("2"), "okButton", &titles));
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(table.texts(), (QStringList{"A2", "B"}));
    // Keypad Enter has a different key code from Return, so it is tried separately and must open
    // the edit form too.
    table.driver.then(typeAtTheEnd(QStringLiteral("3"), "cancelButton", &titles));
    QTest::keyClick(view, Qt::Key_Enter, Qt::KeypadModifier);
    // The null text types nothing. The helper is used here for recording the delete form's title
    // and pressing Ok.
    table.driver.then(typeAtTheEnd({}, "okButton", &titles));
    QTest::keyClick(view, Qt::Key_Delete);
    // The title is noted before fill runs, because fill's Ok ends the form.
    table.driver.then([&titles](QWidget* form) {
      titles.append(form->windowTitle());
      fill("NEW", "NEW.CFG")(form);
    });
    QTest::keyClick(view, Qt::Key_Insert);
    QVERIFY(table.driver.done());
    QCOMPARE(titles, (QStringList{"Update Message - EDIT", "Update Message - EDIT", "Update Message - DELETE",
                                  "Update Message - ADD"}));
    QCOMPARE(table.texts(), (QStringList{"B", "NEW"}));  // "A2" was the deleted row
  }

  // The filter and a header click change only the view: the selection maps back to the list
  // position, requests act on that message, and the list (and so the file) keeps its order.
  void filterAndSortKeepTheListOrder() {
    // The two columns sort differently, and the texts mix upper and lower case. Only "bravo" has
    // the filter word in its script name alone.
    Table table({message("ZULU", "A.CFG"), message("alpha", "Z.CFG"), message("MIKE", "M.CFG"),
                 message("bravo", "ZULUX.CFG")});
    auto* view = table.screen->findChild<QTreeView*>(QStringLiteral("messageList"));
    // Reads through the view's model, so it gives the rows as filtered and sorted, unlike
    // Table::texts().
    const auto shownTexts = [view] {
      QStringList texts;
      for (int row = 0; row < view->model()->rowCount(); ++row)
        texts.append(view->model()->index(row, 0).data().toString());
      return texts;
    };
    QTest::keyClicks(table.screen->findChild<QLineEdit*>(QStringLiteral("filter")), "zUlU");
    QCOMPARE(shownTexts(), (QStringList{"ZULU", "bravo"}));  // by text, and by script name
    // Row 1 of the filtered view is "bravo", which sits at position 3 of the list. That is the
    // number selectedRow() has to give.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(1, 0)).center());
    QCOMPARE(table.screen->selectedRow(), 3);
    QStringList titles;
    // The edit starts from view row 1 and must change list position 3. Taking the view row for a
    // list row would change "alpha" instead.
    table.driver.then(typeAtTheEnd(QStringLiteral("!"), "okButton", &titles));
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(table.texts(), (QStringList{"ZULU", "alpha", "MIKE", "bravo!"}));
    // No row matches now, so there is nothing to select and selectedRow() reports -1.
    QTest::keyClicks(table.screen->findChild<QLineEdit*>(QStringLiteral("filter")), "NOTHING");
    QCOMPARE(shownTexts(), QStringList{});
    QCOMPARE(table.screen->selectedRow(), -1);
    table.screen->findChild<QLineEdit*>(QStringLiteral("filter"))->clear();
    QCOMPARE(shownTexts().size(), 4);

    QHeaderView* header = view->header();
    const auto clickHeader = [header](int section) {
      // Five pixels in keeps the press off the section's border, where it could start a resize
      // instead of a sort.
      QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                        QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
    };
    // The order ignores case. A plain character comparison would put "MIKE" and "ZULU" before
    // "alpha".
    const QStringList sorted{"alpha", "bravo!", "MIKE", "ZULU"};
    // Selects "bravo!" while view and list order still agree. Sorting then moves it to view row 1,
    // yet its list position stays 3.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(3, 0)).center());
    clickHeader(0);
    QCOMPARE(shownTexts(), sorted);
    QCOMPARE(table.screen->selectedRow(), 3);  // the selection follows its message
    clickHeader(0);
    QCOMPARE(shownTexts(), (QStringList{"ZULU", "MIKE", "bravo!", "alpha"}));
    clickHeader(1);  // by script name: A, M, Z, ZULUX
    QCOMPARE(shownTexts(), (QStringList{"ZULU", "MIKE", "alpha", "bravo!"}));
    clickHeader(1);
    clickHeader(1);  // the third click: the list's own order again
    QCOMPARE(shownTexts(), (QStringList{"ZULU", "alpha", "MIKE", "bravo!"}));
    // Sorting is switched on again before the save. The view now starts with "alpha", so finding
    // it at index 1 of the file shows that the list order was written.
    clickHeader(0);
    table.screen->saveList();
    QCOMPARE(table.storage.messageFile->size(), std::size_t{4});
    QCOMPARE(QString::fromLatin1((*table.storage.messageFile)[1].MESSAGETEXT.clipped()),
             QStringLiteral("alpha"));
    QCOMPARE(table.texts(), (QStringList{"ZULU", "alpha", "MIKE", "bravo!"}));
  }

  void controlClickCannotLeaveTheListWithoutSelection() {
    Table table({message("A", "A.CFG")});
    auto* view = table.screen->findChild<QTreeView*>(QStringLiteral("messageList"));
    // The row is already selected from opening. In a Qt view, a click with Control held normally
    // toggles the selected row off.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      view->visualRect(view->model()->index(0, 0)).center());
    QCOMPARE(table.screen->selectedRow(), 0);
  }

  void generateShowsTheResult_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("information");
    QTest::newRow("saved") << 0 << "Message Script Saved." << true;
    // The braces give the code the type int, matching the column declared above.
    QTest::newRow("failed") << int{kPathNotFound} << "Message Script Not Saved." << false;
  }
  // The selected message is generated with its own font; the result is shown as a box with the
  // information icon on success and the warning icon otherwise.
  void generateShowsTheResult() {
    QFETCH(int, code);
    QFETCH(QString, caption);
    QFETCH(bool, information);
    records::MessageRecord second = message("B", "B.CFG");
    // Only the second message names this font, which holds a single glyph. A letter count of 1
    // therefore shows that the selected message's font was looked up.
    second.FONT = "MINE.FNT";
    Table table({message("A", "A.CFG"), second});
    records::LetterRecord glyph;
    glyph.LETTER = "B";
    table.storage.fontFiles["MINE.FNT"] = {glyph};
    std::string generatedText;
    std::size_t letters = 0;
    // Takes the place of the real generation, notes what the screen passes in and answers with the
    // row's code. It captures locals by reference, so it may run only during this test.
    table.storage.generator = [&](const records::MessageRecord& m, const records::SetupRecord&,
                                  const records::LetterTable& lookup, generation::GenerationState&) {
      generatedText = std::string(m.MESSAGETEXT.clipped());
      letters = lookup.size();
      generation::GenerationResult result;
      result.code = code;
      // A failure carries no caption, so the expected "Message Script Not Saved." has to come from
      // the screen.
      result.caption = code == 0 ? "Message Script Saved." : "";
      result.text = code == 0 ? "The Message has been saved to X" : "The script directory is missing.";
      return result;
    };
    // The folder exists in both rows, so the failure comes from the generator's code alone.
    // In-memory paths use forward slashes and no drive letter, while the box shows the DOS form.
    QCOMPARE(table.storage.files.createDirectory("/GAMES/QUAKE/ID1"), int{kOk});  // the script folder
    auto* view = table.screen->findChild<QTreeView*>(QStringLiteral("messageList"));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(1, 0)).center());
    table.click("generateButton");
    QCOMPARE(generatedText, std::string("B"));
    QCOMPARE(letters, std::size_t{1});
    // Also ensures that exactly one box was shown, so reading asked[0] below is valid.
    QCOMPARE(table.prompter.captions(), QStringList{caption});
    QCOMPARE(table.prompter.asked[0].icon == PromptIcon::kInformation, information);
    // A missing script directory is named, and the user is sent to Setup.
    if (code == kPathNotFound) {
      QVERIFY(table.prompter.asked[0].text.contains(QStringLiteral("C:\\GAMES\\QUAKE\\ID1\\")));
      QVERIFY(table.prompter.asked[0].text.contains(QStringLiteral("Setup")));
    }
  }

  // The window shows before its list has been read, with no row and the list-dependent buttons
  // off; the rows then come in by themselves, the first one selected.
  void windowShowsBeforeItsRowsComeIn() {
    Table table({message("A", "A.CFG"), message("B", "B.CFG")}, true);
    auto* view = table.screen->findChild<QTreeView*>(QStringLiteral("messageList"));
    QVERIFY(table.screen->isVisible());
    QCOMPARE(view->model()->rowCount(), 0);
    QVERIFY(!table.button("editButton")->isEnabled());
    QVERIFY(!table.screen->listLoaded());
    table.release();
    QTRY_VERIFY(table.screen->listLoaded());
    QCOMPARE(view->model()->rowCount(), 2);
    QCOMPARE(table.screen->selectedRow(), 0);
    QVERIFY(table.button("editButton")->isEnabled());
    QVERIFY(table.prompter.asked.empty());
  }

  // A system that gives no thread: the list is read on the window's own thread while the window is
  // built, and the window has every row.
  void withoutAThreadTheListIsReadWhileTheWindowIsBuilt() {
    platform::RefuseThreads refuse;
    testing::ScriptedPrompter prompter;
    MemoryStorage storage;
    storage.messageFile = {message("A", "A.CFG"), message("B", "B.CFG")};
    std::thread::id readOn;
    storage.whileLoading = [&] { readOn = std::this_thread::get_id(); };
    records::SetupRecord cfg = records::SetupRecord::setupDefaults();
    MessageTableScreen screen(nullptr, prompter, storage, cfg);
    QCOMPARE(refuse.refused(), std::size_t{1});
    QVERIFY(readOn == std::this_thread::get_id());
    QCOMPARE(screen.list().rowCount(), 2);
  }

  // Input that comes while the list is still being read (typed ahead, or a quick close) waits for
  // it and acts on the whole list: the saved file never lacks a stored message.
  void inputBeforeTheLoadEndsActsOnTheWholeList_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("opensForm");  // the action opens the update form
    QTest::addColumn<QStringList>("saved");
    QTest::addColumn<QString>("generated");
    const QStringList stored{"A", "B", "C"};
    QTest::newRow("close through the frame") << "close" << false << stored << "";
    QTest::newRow("Quit") << "quitButton" << false << stored << "";
    QTest::newRow("Return edits the first row") << "return" << true << QStringList{"A!", "B", "C"} << "";
    QTest::newRow("Insert adds after them") << "insert" << true << QStringList{"A", "B", "C", "!"} << "";
    QTest::newRow("Delete deletes the first row") << "delete" << true << QStringList{"B", "C"} << "";
    QTest::newRow("Generate Message, still off") << "generateButton" << false << stored << "A";
  }
  void inputBeforeTheLoadEndsActsOnTheWholeList() {
    QFETCH(QString, action);
    QFETCH(bool, opensForm);
    QFETCH(QStringList, saved);
    QFETCH(QString, generated);
    Table table({message("A", "A.CFG"), message("B", "B.CFG"), message("C", "C.CFG")}, true);
    QString generatedText;
    table.storage.generator = [&](const records::MessageRecord& m, const records::SetupRecord&,
                                  const records::LetterTable&, generation::GenerationState&) {
      generatedText = QString::fromLatin1(m.MESSAGETEXT.clipped());
      return generation::GenerationResult{};
    };
    QCOMPARE(table.storage.files.createDirectory("/GAMES/QUAKE/ID1"), int{kOk});  // the script folder
    // The form types "!" at the end of the text (and a script name where there is none) and
    // confirms; Ok on the delete form deletes.
    table.driver.then([](QWidget* form) {
      auto* entry = form->findChild<QLineEdit*>(QStringLiteral("messageText"));
      QTest::keyClick(entry, Qt::Key_End);
      QTest::keyClicks(entry, QStringLiteral("!"));
      auto* script = form->findChild<QLineEdit*>(QStringLiteral("scriptName"));
      if (script->text().isEmpty()) QTest::keyClicks(script, QStringLiteral("X.CFG"));
      clickButton(form, "okButton");
    });
    auto* view = table.screen->findChild<QTreeView*>(QStringLiteral("messageList"));
    QCOMPARE(view->model()->rowCount(), 0);
    // The load ends a little after the action has begun, while the action waits for it.
    std::jthread releaser([&table] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      table.release();
    });
    if (action == "close") {
      table.screen->close();
    } else if (action == "return") {
      QTest::keyClick(view, Qt::Key_Return);
    } else if (action == "insert") {
      QTest::keyClick(view, Qt::Key_Insert);
    } else if (action == "delete") {
      QTest::keyClick(view, Qt::Key_Delete);
    } else {
      table.click(qPrintable(action));
    }
    table.screen->saveList();
    QCOMPARE(table.driver.done(), opensForm);
    QStringList savedTexts;
    for (const auto& m : *table.storage.messageFile)
      savedTexts.append(QString::fromLatin1(m.MESSAGETEXT.clipped()));
    QCOMPARE(savedTexts, saved);
    QCOMPARE(generatedText, generated);
  }

  void addBeyondTheListLimitIsRefused() {
    Table table({});
    // The list holds exactly the maximum, so one more message would exceed it. It is set on the
    // model directly, and no form step is queued because none may open.
    std::vector<records::MessageRecord> full(data::kMaxMessages, message("M", "M.CFG"));
    table.screen->list().setMessages(full);
    table.click("addButton");
    table.click("duplicateButton");
    QCOMPARE(table.prompter.captions(), (QStringList{"Message list full.", "Message list full."}));
    QCOMPARE(table.screen->list().rowCount(), static_cast<int>(data::kMaxMessages));
    QVERIFY(table.log.isEmpty());  // no form was opened
  }

  // Quit and the window's frame both end the window and save the list; Escape does neither.
  void closingSavesTheList_data() {
    QTest::addColumn<bool>("throughFrame");
    QTest::newRow("quit") << false;
    QTest::newRow("frame") << true;
  }
  void closingSavesTheList() {
    QFETCH(bool, throughFrame);
    const std::vector<records::MessageRecord> stored{message("A ", "A.CFG"), message("B", "B.CFG")};
    testing::ScriptedPrompter prompter;
    MemoryStorage storage;
    storage.messageFile = stored;
    records::SetupRecord cfg;
    MessageTableScreen screen(nullptr, prompter, storage, cfg);
    // run() returns only after the window has ended, so the actions are queued first and fire once
    // its event loop is running.
    QTimer::singleShot(0, &screen, [&] {
      // Escape comes first, while the window is open. If it ended the window, the visibility check
      // would fail.
      QTest::keyClick(&screen, Qt::Key_Escape);
      QVERIFY(screen.isVisible());
      if (throughFrame) {
        screen.close();
      } else {
        QTest::mouseClick(screen.findChild<QPushButton*>(QStringLiteral("quitButton")), Qt::LeftButton);
      }
    });
    screen.run();
    // The exact sequence matters: one load and one save. A save on Escape, or a second one while
    // closing, would add an entry.
    QCOMPARE(storage.calls, (std::vector<std::string>{"loadMessages", "saveMessages"}));
    // The size is checked first because the loop indexes the saved list by the positions of the
    // stored one.
    QVERIFY(storage.messageFile->size() == 2);
    for (std::size_t i = 0; i < stored.size(); ++i)
      QVERIFY(testing::sameMessage((*storage.messageFile)[i], stored[i]));
  }

  void fileProblemsAreShownAsWarnings() {
    testing::ScriptedPrompter prompter;
    MemoryStorage storage;
    storage.loadFailure = {kAccessDenied, {}, "VORKA.TPS could not be read (Access Denied).", false};
    // A notice isn't a failure: the list was written, under another name, and the user still has
    // to be told.
    storage.saveNotice = "VORKA.TPS was kept; the list was saved as VORKA1.TPS.";
    records::SetupRecord cfg;
    MessageTableScreen screen(nullptr, prompter, storage, cfg);
    // The window is neither shown nor run. Building it and calling saveList() is enough for both
    // boxes, the load problem first and the save notice second.
    screen.saveList();
    QCOMPARE(prompter.captions(), (QStringList{"Message file not read.", "Message file kept."}));
    QCOMPARE(prompter.asked[0].text, QStringLiteral("VORKA.TPS could not be read (Access Denied)."));
    QCOMPARE(prompter.asked[1].text, QStringLiteral("VORKA.TPS was kept; the list was saved as VORKA1.TPS."));
  }
};

// Supplies main() with a QApplication, which widgets need. The .moc include after it is required
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(MessageTableTest)
#include "message_table_test.moc"
