// The update message form: working copy per request, the Ok refusals and their focus, the
// scroll-direction rule, numbers kept when untouched, byte-exact texts, the chart round trip.
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>

#include "support/modal_driver.h"
#include "support/records_fixture.h"
#include "support/scripted_prompter.h"
#include "ui/message_list_model.h"
#include "ui/update_message_screen.h"

using namespace vorka;
using namespace vorka::ui;
using vorka::ui::testing::message;
using vorka::ui::testing::sameMessage;

namespace {

// Forms on a list that is filled before the form opens.
struct ListForm {
  // The list is filled first because the form opens on one of its rows; row counts from 0, so 1 is
  // the second message. The screen has no parent and is owned by the unique_ptr. show() returns at
  // once, which lets a test work the controls directly.
  ListForm(std::vector<records::MessageRecord> messages, UpdateRequest request, int row) {
    list.setMessages(std::move(messages));
    screen = std::make_unique<UpdateMessageScreen>(nullptr, prompter, list, workingCopy, request, row);
    screen->show();
  }
  // Searches the whole widget tree by object name and type. Asking for QWidget matches a control
  // of any widget class, while a wrong name or type gives null, which most callers dereference
  // without a check.
  template <typename T>
  T* find(const char* name) {
    return screen->findChild<T*>(QLatin1String(name));
  }
  // QTest delivers the click before returning, so a test can check the list, the boxes asked and
  // the window's visibility on the next line.
  void clickOk() { QTest::mouseClick(find<QPushButton>("okButton"), Qt::LeftButton); }
  void clickCancel() { QTest::mouseClick(find<QPushButton>("cancelButton"), Qt::LeftButton); }

  // The screen is declared last and so destroyed first, while the prompter and the list it was
  // built on still exist. Keep that order when adding members.
  testing::ScriptedPrompter prompter;
  MessageListModel list;
  records::MessageRecord workingCopy;
  std::unique_ptr<UpdateMessageScreen> screen;
};

}  // namespace

// Each test builds its own ListForm, so no state passes from one test to the next. A slot ending
// in _data fills the table for the test of the same name, which then runs once per row; renaming
// one means renaming the other.
class UpdateMessageTest : public QObject {
  Q_OBJECT

 private slots:
  void titleNamesTheRequest_data() {
    // The request travels as a plain int and is cast back to UpdateRequest in the test, so the
    // numbers 1 to 4 must stay in step with the enum.
    QTest::addColumn<int>("request");
    QTest::addColumn<QString>("title");
    QTest::newRow("add") << 1 << "Update Message - ADD";
    QTest::newRow("edit") << 2 << "Update Message - EDIT";
    QTest::newRow("delete") << 3 << "Update Message - DELETE";
    QTest::newRow("duplicate") << 4 << "Update Message - DUPLICATE";
  }
  void titleNamesTheRequest() {
    QFETCH(int, request);
    QFETCH(QString, title);
    ListForm form({message("HI", "HI.CFG")}, static_cast<UpdateRequest>(request), 0);
    QCOMPARE(form.screen->windowTitle(), title);
  }

  void addStartsWithTheNewMessageDefaults() {
    // The list holds a message at row 0 on purpose: an add must ignore it and show the defaults
    // instead.
    ListForm form({message("OLD", "OLD.CFG")}, UpdateRequest::kAdd, 0);
    QCOMPARE(form.find<QLineEdit>("messageText")->text(), QString());
    QCOMPARE(form.find<QLineEdit>("font")->text(), QStringLiteral("DEFFONT.FNT"));
    QCOMPARE(form.find<QSpinBox>("scrollDelay")->value(), 3);
    QCOMPARE(form.find<QSpinBox>("rowDelay")->value(), 20);
    QCOMPARE(form.find<QSpinBox>("messageChar")->value(), 11);
    QVERIFY(form.find<QRadioButton>("direction1")->isChecked());
    QVERIFY(form.find<QRadioButton>("fullLine1")->isChecked());
    QVERIFY(!form.find<QCheckBox>("anonymous")->isChecked());
    QVERIFY(form.find<QCheckBox>("oldQuake")->isChecked());
    // Comparing the whole record also covers stored fields that have no check of their own above.
    QVERIFY(sameMessage(form.screen->collect(), records::MessageRecord::newMessageDefaults()));
  }

  // Ok is refused while the text or the script name is blank (spaces only count as blank); the
  // form stays open with the focus on the offending entry, and the list is untouched.
  void okRefusesBlankTextThenBlankScriptName() {
    ListForm form({}, UpdateRequest::kAdd, 0);
    QTest::keyClicks(form.find<QLineEdit>("messageText"), "   ");
    form.clickOk();
    // The script name is blank too, yet one box appears: the text is checked first and a refusal
    // ends the attempt. With no scripted answers the prompter returns the default button at once.
    QCOMPARE(form.prompter.asked.size(), std::size_t{1});
    QCOMPARE(form.prompter.asked[0].caption, QStringLiteral("Error during save."));
    QCOMPARE(form.prompter.asked[0].text, QStringLiteral("Warning: You did not enter a message."));
    QVERIFY(form.prompter.asked[0].icon == PromptIcon::kWarning);
    // focusWidget() of the form names its focused child even when the window is not the active
    // one, so this check does not depend on the window system.
    QCOMPARE(form.screen->focusWidget(), form.find<QLineEdit>("messageText"));
    QVERIFY(form.screen->isVisible());

    // The three spaces are still in the entry, so the typing adds to them and the text becomes
    // blank-blank-blank-HELLO, which is no longer refused.
    QTest::keyClicks(form.find<QLineEdit>("messageText"), "HELLO");
    form.clickOk();
    QCOMPARE(form.prompter.asked.size(), std::size_t{2});
    QCOMPARE(form.prompter.asked[1].text, QStringLiteral("Warning: No script name was entered."));
    QCOMPARE(form.screen->focusWidget(), form.find<QLineEdit>("scriptName"));
    QCOMPARE(form.list.rowCount(), 0);

    QTest::keyClicks(form.find<QLineEdit>("scriptName"), "HELLO.CFG");
    form.clickOk();
    // The count stays at 2, so the accepted Ok asked nothing further.
    QCOMPARE(form.prompter.asked.size(), std::size_t{2});
    QVERIFY(!form.screen->isVisible());
    QCOMPARE(form.list.rowCount(), 1);
    QVERIFY(form.list.at(0).MESSAGETEXT == "   HELLO");  // leading spaces are kept
    QVERIFY(form.list.at(0).SCRIPTNAME == "HELLO.CFG");
  }

  void requestsChangeTheListOnOkOnly_data() {
    QTest::addColumn<int>("request");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("texts");  // the list afterwards
    const QStringList unchanged{"A", "B", "C"};
    // Add has no "ok" row because the test types only into the text; the script name would still
    // be blank and Ok would be refused.
    QTest::newRow("add cancel") << 1 << false << unchanged;
    QTest::newRow("edit ok") << 2 << true << QStringList{"A", "B!", "C"};
    QTest::newRow("edit cancel") << 2 << false << unchanged;
    QTest::newRow("delete ok") << 3 << true << QStringList{"A", "C"};
    QTest::newRow("delete cancel") << 3 << false << unchanged;
    // A duplicate goes to the end of the list and its source keeps the text "B", whereas an edit
    // replaces the message in place.
    QTest::newRow("duplicate ok") << 4 << true << QStringList{"A", "B", "C", "B!"};
    QTest::newRow("duplicate cancel") << 4 << false << unchanged;
  }
  // The form opens on row 2 ("B"); for edit and duplicate the user appends "!" to the text.
  void requestsChangeTheListOnOkOnly() {
    QFETCH(int, request);
    QFETCH(bool, ok);
    QFETCH(QStringList, texts);
    ListForm form({message("A", "A.CFG"), message("B", "B.CFG"), message("C", "C.CFG")},
                  static_cast<UpdateRequest>(request), 1);
    // An add shows an empty text even though row 1 exists; the other three requests load that row.
    QCOMPARE(form.find<QLineEdit>("messageText")->text(), request == 1 ? QString() : QStringLiteral("B"));
    // Delete is left out because its text entry is disabled and could not take the typing.
    if (request != 3) {
      QLineEdit* text = form.find<QLineEdit>("messageText");
      text->setFocus();
      // Moves the cursor to the end and drops any selection. With "B" selected, the "!" would
      // replace it and give "!" instead of "B!".
      text->end(false);
      QTest::keyClicks(text, "!");
    }
    ok ? form.clickOk() : form.clickCancel();
    QVERIFY(!form.screen->isVisible());
    QStringList after;
    for (const auto& m : form.list.messages()) after.append(QString::fromLatin1(m.MESSAGETEXT.clipped()));
    QCOMPARE(after, texts);
  }

  void deleteGreysEveryEditingControl() {
    ListForm form({message("A", "A.CFG")}, UpdateRequest::kDelete, 0);
    // scrollDirection and fullLineScroll are the containers of the radio buttons; disabling a
    // container disables the buttons inside it as well.
    for (const char* name :
         {"messageText", "scriptName", "scrollDirection", "scrollDelay", "rowDelay", "fullLineScroll",
          "anonymous", "font", "messageChar", "chartButton", "oldQuake"}) {
      QWidget* control = form.find<QWidget>(name);
      QVERIFY2(control && !control->isEnabled(), name);
    }
    // Ok must stay usable here, since it is what confirms the deletion.
    QVERIFY(form.find<QPushButton>("okButton")->isEnabled());
    QVERIFY(form.find<QPushButton>("cancelButton")->isEnabled());
  }

  // A listed message with a blank text or script name (a file written elsewhere) can still be
  // deleted: the deletion does not run the two checks.
  void deleteRemovesAMessageWithBlankFields() {
    ListForm form({message("", ""), message("B", "B.CFG")}, UpdateRequest::kDelete, 0);
    form.clickOk();
    // No box was asked, so the blank fields were not examined; the remaining row proves that the
    // blank message was the one removed.
    QVERIFY(form.prompter.asked.empty());
    QCOMPARE(form.list.rowCount(), 1);
    QVERIFY(form.list.at(0).MESSAGETEXT == "B");
  }

  // Picking "Right to Left (Continuous)" forces the after-full-line group to "No Scroll" and greys
  // it; any other direction makes it usable again, still on "No Scroll".
  void continuousDirectionForcesNoScrollAfterFullLine() {
    ListForm form({}, UpdateRequest::kAdd, 0);
    QWidget* group = form.find<QWidget>("fullLineScroll");
    // The group starts on fullLine1, so another option is picked first; otherwise the forced
    // return to fullLine1 would not show.
    QTest::mouseClick(form.find<QRadioButton>("fullLine4"), Qt::LeftButton);
    QVERIFY(form.find<QRadioButton>("fullLine4")->isChecked());
    QTest::mouseClick(form.find<QRadioButton>("direction2"), Qt::LeftButton);
    QVERIFY(form.find<QRadioButton>("fullLine1")->isChecked());
    QVERIFY(!group->isEnabled());
    // collect() gives the forced value before Ok is pressed, and does so although the group is
    // disabled.
    QCOMPARE(form.screen->collect().FULLLINESCROLL, std::uint8_t{1});
    // Leaving the continuous direction enables the group again but does not bring back the earlier
    // choice of fullLine4.
    QTest::mouseClick(form.find<QRadioButton>("direction4"), Qt::LeftButton);
    QVERIFY(group->isEnabled());
    QVERIFY(form.find<QRadioButton>("fullLine1")->isChecked());
    // Returns to direction 2 so that the saved record, and not just the controls, is checked for
    // the pair 2 and 1.
    QTest::mouseClick(form.find<QRadioButton>("direction2"), Qt::LeftButton);
    QTest::keyClicks(form.find<QLineEdit>("messageText"), "GO");
    QTest::keyClicks(form.find<QLineEdit>("scriptName"), "GO.CFG");
    form.clickOk();
    QCOMPARE(form.list.at(0).SCROLLDIRECTION, std::uint8_t{2});
    QCOMPARE(form.list.at(0).FULLLINESCROLL, std::uint8_t{1});
  }

  // A stored message with direction 2 and another after-full-line scroll shows "No Scroll" at
  // once; Ok stores 1, Cancel leaves the listed message as it was.
  void storedContinuousDirectionShowsNoScroll_data() {
    QTest::addColumn<bool>("ok");
    QTest::newRow("ok") << true;
    QTest::newRow("cancel") << false;
  }
  void storedContinuousDirectionShowsNoScroll() {
    QFETCH(bool, ok);
    records::MessageRecord stored = message("RUN", "RUN.CFG");
    stored.SCROLLDIRECTION = 2;
    stored.FULLLINESCROLL = 3;
    // The rule has to apply while the record is being loaded, since no direction button is clicked
    // in this test.
    ListForm form({stored}, UpdateRequest::kEdit, 0);
    QVERIFY(form.find<QRadioButton>("fullLine1")->isChecked());
    QVERIFY(!form.find<QWidget>("fullLineScroll")->isEnabled());
    ok ? form.clickOk() : form.clickCancel();
    // The stored 3 becomes 1 on Ok and stays 3 on Cancel. The cast is needed because the
    // conditional yields an int, while QCOMPARE wants both sides to have the same type.
    QCOMPARE(form.list.at(0).FULLLINESCROLL, static_cast<std::uint8_t>(ok ? 1 : 3));
  }

  // Numbers a file written elsewhere holds outside the form's ranges survive an edit that does
  // not touch their controls; a touched control stores what it shows.
  void untouchedOutOfRangeNumbersAreKept() {
    records::MessageRecord stored = message("ODD", "ODD.CFG");
    stored.SCROLLDIRECTION = 9;
    stored.SCROLLDELAY = 0;
    stored.ROWDELAY = 0;
    stored.FULLLINESCROLL = 0;
    stored.ANONYMOUS = 7;
    stored.OLDQUAKE = 3;
    ListForm form({stored}, UpdateRequest::kEdit, 0);
    // Direction 9 matches none of the five buttons, so none may be checked; picking a nearest one
    // would misstate the stored value.
    for (int n = 1; n <= 5; ++n) {
      QVERIFY(!form.find<QRadioButton>(qPrintable(QStringLiteral("direction%1").arg(n)))->isChecked());
    }
    form.clickOk();
    // What is shown can differ from what is stored: a scroll delay of 0 appears as 1. The byte
    // comparison proves that the form writes back the stored 0 and not the shown 1.
    QVERIFY(sameMessage(form.list.at(0), stored));
  }
  void touchedControlsStoreWhatTheyShow() {
    records::MessageRecord stored = message("ODD", "ODD.CFG");
    stored.SCROLLDELAY = 0;
    stored.ANONYMOUS = 7;
    stored.SCROLLDIRECTION = 9;
    ListForm form({stored}, UpdateRequest::kEdit, 0);
    QSpinBox* delay = form.find<QSpinBox>("scrollDelay");
    QCOMPARE(delay->value(), 1);  // shown clamped to the range
    delay->setFocus();
    // The step starts from the shown value, not the stored one: 0 is displayed as 1, Up makes it
    // 2, and 2 is saved.
    QTest::keyClick(delay, Qt::Key_Up);
    // One click has to end in a stored 1, so the odd value 7 must appear as an unticked box
    // beforehand.
    QTest::mouseClick(form.find<QCheckBox>("anonymous"), Qt::LeftButton);
    QTest::mouseClick(form.find<QRadioButton>("direction5"), Qt::LeftButton);
    form.clickOk();
    QCOMPARE(form.list.at(0).SCROLLDELAY, std::uint8_t{2});
    QCOMPARE(form.list.at(0).ANONYMOUS, std::uint8_t{1});
    QCOMPARE(form.list.at(0).SCROLLDIRECTION, std::uint8_t{5});
  }

  void entriesAreLimitedToTheirFieldWidths_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("width");
    QTest::newRow("message") << "messageText" << 255;
    QTest::newRow("script name") << "scriptName" << 12;
    QTest::newRow("font") << "font" << 12;
  }
  void entriesAreLimitedToTheirFieldWidths() {
    QFETCH(QString, entry);
    QFETCH(int, width);
    ListForm form({}, UpdateRequest::kAdd, 0);
    QLineEdit* edit = form.find<QLineEdit>(qPrintable(entry));
    // The font entry opens with the 11 characters of DEFFONT.FNT; clearing it makes the typed
    // characters alone fill the width.
    edit->clear();
    // Five characters too many are typed: 260 for the message leave 255, and 17 for a script name
    // or font leave 12.
    QTest::keyClicks(edit, QString(width + 5, QLatin1Char('W')));
    QCOMPARE(edit->text().size(), width);
  }

  void spinBoxRanges_data() {
    QTest::addColumn<QString>("spin");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    // The scroll delay's upper limit is the largest value its one-byte field can hold. Both delays
    // start at 1, while the message character may be 0.
    QTest::newRow("scroll delay") << "scrollDelay" << 1 << 255;
    QTest::newRow("row delay") << "rowDelay" << 1 << 255;
    QTest::newRow("message char") << "messageChar" << 0 << 255;
  }
  void spinBoxRanges() {
    QFETCH(QString, spin);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    ListForm form({}, UpdateRequest::kAdd, 0);
    QSpinBox* box = form.find<QSpinBox>(qPrintable(spin));
    QCOMPARE(box->minimum(), minimum);
    QCOMPARE(box->maximum(), maximum);
  }

  // Every byte of a stored text survives an edit; a character beyond U+00FF cannot be typed.
  void textsKeepEveryByte() {
    std::string bytes;
    // The values 1 to 255 make 255 bytes, exactly the width of the message entry, so nothing is
    // cut off. Byte 0 is left out.
    for (int b = 1; b < 256; ++b) bytes.push_back(static_cast<char>(b));
    // A hex escape takes in every hex digit that follows it, so the T and the dot after the
    // escapes matter: a letter from A to F there would change the byte.
    records::MessageRecord stored = message(bytes, "\xE9T\xFF.CFG");
    ListForm form({stored}, UpdateRequest::kEdit, 0);
    form.clickOk();
    QVERIFY(sameMessage(form.list.at(0), stored));

    ListForm add({}, UpdateRequest::kAdd, 0);
    QLineEdit* text = add.find<QLineEdit>("messageText");
    for (const QChar c : QStringLiteral("A\u00E9\u20ACB")) {
      // The event carries the character as its text, which is what the entry inserts, so no
      // matching key code is needed.
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QApplication::sendEvent(text, &press);
    }
    // U+00E9 lies within the one-byte range and stays; U+20AC is above U+00FF and is dropped
    // without stopping the B after it.
    QCOMPARE(text->text(), QStringLiteral("A\u00E9B"));
  }

  void statusBarShowsTheFocusedControlsText_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("status");
    QTest::newRow("message") << "messageText"
                             << "Enter the message (Max 255 characters)";
    QTest::newRow("script") << "scriptName"
                            << "Enter the script name for this message";
    QTest::newRow("scroll delay") << "scrollDelay"
                                  << "Enter the scroll delay (20 = 1 second)";
    QTest::newRow("row delay") << "rowDelay"
                               << "Enter the row delay (20 = 1 second)";
    QTest::newRow("font") << "font"
                          << "Enter the font you want to use (DEFFONT.FNT)";
    QTest::newRow("char") << "messageChar"
                          << "Enter the message character";
    QTest::newRow("anonymous") << "anonymous"
                               << "Click this to become anonymous when making the message";
    QTest::newRow("quake I") << "oldQuake"
                             << "This is a Quake I type message";
    // Buttons other than the first stand for the two radio groups here, so the text must follow
    // the focus to a button that is not checked by default.
    QTest::newRow("direction") << "direction3"
                               << "Pick the scroll direction";
    QTest::newRow("full line") << "fullLine2"
                               << "Pick the scroll option after a full line";
  }
  void statusBarShowsTheFocusedControlsText() {
    QFETCH(QString, control);
    QFETCH(QString, status);
    ListForm form({}, UpdateRequest::kAdd, 0);
    // Focus events reach a control only in the active window, so the form is activated before the
    // focus is set.
    QApplication::setActiveWindow(form.screen.get());
    form.find<QWidget>(qPrintable(control))->setFocus();
    // Retries while events are processed, since activation and focus may take effect only after a
    // pass through the event loop.
    QTRY_COMPARE(form.screen->statusBar()->currentMessage(), status);
  }

  // The chart opened from "..." returns with every field of the form as it was.
  void chartLeavesTheFormUnchanged() {
    records::MessageRecord stored = message("KEEP ME", "KEEP.CFG");
    stored.MESSAGECHAR = 131;
    ListForm form({stored}, UpdateRequest::kEdit, 0);
    QTest::keyClicks(form.find<QLineEdit>("scriptName"), "X");  // an unsaved change
    // Taken after the typing, so the comparison below also requires the unsaved X to survive.
    const records::MessageRecord before = form.screen->collect();
    QStringList log;
    // The driver and its step must be in place before the click: the chart runs its own event loop
    // inside that click, and the test resumes only once the step has closed it.
    testing::ModalDriver driver(&log);
    driver.then([](QWidget* chart) { testing::clickButton(chart, "returnButton"); });
    QTest::mouseClick(form.find<QPushButton>("chartButton"), Qt::LeftButton);
    QCOMPARE(log, QStringList{"QUAKEASCIICHARTSCREEN"});
    QVERIFY(sameMessage(form.screen->collect(), before));
    QVERIFY(form.screen->isVisible());
  }

  // Tab walks the controls in the order of the layout; the hints beside the fields are blue.
  void tabOrderAndHints() {
    ListForm form({}, UpdateRequest::kAdd, 0);
    // Each radio group is a single Tab stop, entered at its checked button, so direction1 and
    // fullLine1 stand for whole groups and depend on the add defaults.
    const QStringList expected{"messageText", "scriptName",  "scrollDelay", "rowDelay", "font",
                               "messageChar", "chartButton", "anonymous",   "oldQuake", "direction1",
                               "fullLine1",   "okButton",    "cancelButton"};
    QApplication::setActiveWindow(form.screen.get());
    // QApplication::focusWidget() is null while no window of the program is active, so the walk
    // has to wait for activation.
    QVERIFY(QTest::qWaitForWindowActive(form.screen.get()));
    form.find<QWidget>("messageText")->setFocus();
    QStringList order;
    for (int i = 0; i < expected.size(); ++i) {
      QWidget* focused = QApplication::focusWidget();
      QVERIFY(focused);
      // A spin box takes the focus through its own line edit.
      if (qobject_cast<QSpinBox*>(focused->parentWidget())) focused = focused->parentWidget();
      order.append(focused->objectName());
      // Tab goes to the widget that really has the focus, because focused may by now point at the
      // spin box around it. The Tab after the last entry is sent but its target is not recorded.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(order, expected);
    for (const QString& hint : {QStringLiteral("(0=Default)"), QStringLiteral("(Min=1,Max-255)"),
                                QStringLiteral("(20 = 1 Sec.)")}) {
      QLabel* label = nullptr;
      for (QLabel* l : form.screen->findChildren<QLabel*>()) {
        // When several labels share a hint text, the last one found is the one whose colour is
        // checked.
        if (l->text() == hint) label = l;
      }
      QVERIFY2(label, qPrintable(hint));
      QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    }
  }

  // Enter presses Ok, Escape cancels.
  void enterIsOkAndEscapeIsCancel() {
    // A delete request makes the check on Escape telling: had it counted as Ok, the list would be
    // empty.
    ListForm form({message("A", "A.CFG")}, UpdateRequest::kDelete, 0);
    QTest::keyClick(form.screen.get(), Qt::Key_Escape);
    QVERIFY(!form.screen->isVisible());
    QCOMPARE(form.list.rowCount(), 1);
    ListForm again({message("A", "A.CFG")}, UpdateRequest::kEdit, 0);
    // The key goes to a text entry, not to the Ok button, so it must pass up to the dialog. The
    // message has both a text and a script name, so Ok is not refused.
    QTest::keyClick(again.find<QLineEdit>("messageText"), Qt::Key_Return);
    QCOMPARE(again.screen->result(), static_cast<int>(QDialog::Accepted));
  }
};

// Supplies main() with the QApplication that widgets need. The moc file is included below because
// the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(UpdateMessageTest)
#include "update_message_test.moc"
