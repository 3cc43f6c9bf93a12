// Dialog units: the conversion itself, and the windows placing their controls with the metrics
// of the font in use, so that a larger font scales the whole layout.
#include "ui/dialog_units.h"

#include <QFontMetricsF>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "support/scripted_prompter.h"
#include "ui/memory_storage.h"
#include "ui/message_list_model.h"
#include "ui/message_table_screen.h"
#include "ui/setup_screen.h"
#include "ui/update_message_screen.h"

using namespace vorka;
using namespace vorka::ui;

class DialogUnitsTest : public QObject {
  Q_OBJECT

 private slots:
  void conversion_data() {
    QTest::addColumn<int>("baseWidth");
    QTest::addColumn<int>("baseHeight");
    QTest::addColumn<QRect>("units");
    QTest::addColumn<QRect>("pixels");
    // 6 x 13: the classic 8 pt metrics; x/4 and y/8 rounded half up, sizes from rounded edges.
    QTest::newRow("8 pt") << 6 << 13 << QRect(48, 5, 218, 10) << QRect(72, 8, 327, 16);
    QTest::newRow("8 pt odd") << 6 << 13 << QRect(3, 19, 77, 11) << QRect(5, 31, 115, 18);
    QTest::newRow("double") << 12 << 26 << QRect(48, 5, 218, 10) << QRect(144, 16, 654, 33);
    QTest::newRow("origin") << 7 << 16 << QRect(0, 0, 4, 8) << QRect(0, 0, 7, 16);
  }
  void conversion() {
    QFETCH(int, baseWidth);
    QFETCH(int, baseHeight);
    QFETCH(QRect, units);
    QFETCH(QRect, pixels);
    const DialogUnits du(baseWidth, baseHeight);
    QCOMPARE(du.rect(units.x(), units.y(), units.width(), units.height()), pixels);
  }

  // The base units come from the font: the 52 letters' average width and the line height.
  void baseUnitsFollowTheFont() {
    for (const int points : {8, 10, 16, 24}) {
      const QFont font = dialogFont(points);
      const DialogUnits du(font);
      const QFontMetricsF metrics(font);
      QVERIFY(std::abs(du.baseWidth() * 52 - metrics.horizontalAdvance(QStringLiteral(
                                                 "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"))) <=
              26);
      QVERIFY(std::abs(du.baseHeight() - metrics.height()) <= 0.5);
    }
    QVERIFY(DialogUnits(dialogFont(16)).baseHeight() > DialogUnits(dialogFont(8)).baseHeight());
  }

  // Controls sit where the layout puts them in units of the window's font, before and after the
  // font changes; the window grows with the font.
  void windowsScaleWithTheirFont() {
    testing::ScriptedPrompter prompter;
    MessageListModel list;
    records::MessageRecord workingCopy;
    UpdateMessageScreen form(nullptr, prompter, list, workingCopy, UpdateRequest::kAdd, 0);
    MemoryStorage storage;
    records::SetupRecord cfg;
    SetupScreen setup(nullptr, prompter, storage, cfg);
    MessageTableScreen table(nullptr, prompter, storage, cfg);
    struct Case {
      DialogScreen* window;
      const char* control;
      QRect units;
    };
    const Case cases[] = {
        {&form, "messageText", {48, 5, 218, 10}},      {&form, "scriptName", {48, 18, 77, 11}},
        {&form, "okButton", {4, 108, 32, 13}},         {&form, "chartButton", {79, 70, 11, 9}},
        {&setup, "scriptDirectory", {99, 9, 173, 10}}, {&setup, "okButton", {197, 107, 34, 14}},
        {&table, "messageList", {4, 5, 167, 98}},      {&table, "quitButton", {181, 100, 65, 13}},
    };
    for (const int points : {8, 14}) {
      for (DialogScreen* window : {static_cast<DialogScreen*>(&form), static_cast<DialogScreen*>(&setup),
                                   static_cast<DialogScreen*>(&table)}) {
        window->setFont(dialogFont(points));
      }
      for (const Case& c : cases) {
        const DialogUnits du(c.window->font());
        QCOMPARE(du.baseHeight(), c.window->units().baseHeight());
        QCOMPARE(c.window->findChild<QWidget*>(QLatin1String(c.control))->geometry(),
                 du.rect(c.units.x(), c.units.y(), c.units.width(), c.units.height()));
      }
      QCOMPARE(table.size(), DialogUnits(table.font()).size(257, 124 + MessageTableScreen::kFilterUnits));
    }
  }
};

QTEST_MAIN(DialogUnitsTest)
#include "dialog_units_test.moc"
