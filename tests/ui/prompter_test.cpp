// The Qt message boxes behind the prompter: icon, buttons with their mnemonics, the default
// button, and what Escape answers.
#include "ui/prompter.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace vorka::ui;

// Each test drives a real modal message box from inside the blocking call that shows it. A
// single-shot timer is queued first, then ask runs; the box's event loop fires the timer, whose
// callback sends the key that closes the box and lets ask return the answer. What the callback saw
// goes into locals that are compared afterwards.
class PrompterTest : public QObject {
  Q_OBJECT

 private slots:
  void questionBox_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("answer");
    QTest::newRow("enter takes the default") << int{Qt::Key_Return} << static_cast<int>(PromptButton::kYes);
    QTest::newRow("escape cancels") << int{Qt::Key_Escape} << static_cast<int>(PromptButton::kCancel);
    QTest::newRow("mnemonic of No") << int{Qt::Key_N} << static_cast<int>(PromptButton::kNo);
  }
  void questionBox() {
    QFETCH(int, key);
    QFETCH(int, answer);
    QtPrompter prompter;
    QString defaultText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QTimer::singleShot(20, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      QVERIFY(box);
      // Text and icon are read before the key is sent, because the key closes the box.
      defaultText = box->defaultButton()->text();
      icon = box->icon();
      // Only the mnemonic needs a modifier: the N row sends Alt+N, while Return and Escape go
      // plain.
      QTest::keyClick(box, static_cast<Qt::Key>(key), key == Qt::Key_N ? Qt::AltModifier : Qt::NoModifier);
    });
    const PromptButton pressed =
        prompter.ask(nullptr, {QStringLiteral("Save Changes"),
                               QStringLiteral("Save?"),
                               PromptIcon::kWarning,
                               {PromptButton::kYes, PromptButton::kNo, PromptButton::kCancel},
                               PromptButton::kYes});
    QCOMPARE(static_cast<int>(pressed), answer);
    QCOMPARE(defaultText, QStringLiteral("&Yes"));
    QCOMPARE(icon, QMessageBox::Warning);
  }

  void okBoxAnswersOkToEscape() {
    QtPrompter prompter;
    QTimer::singleShot(20, [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape); });
    // No buttons are named here, so this also covers the request's own defaults for the button
    // list and default button.
    const PromptButton pressed = prompter.ask(
        nullptr, {QStringLiteral("Message Script Saved."), QStringLiteral("Done"), PromptIcon::kInformation});
    QCOMPARE(static_cast<int>(pressed), static_cast<int>(PromptButton::kOk));
  }
};

QTEST_MAIN(PrompterTest)
#include "prompter_test.moc"
