// The Quake character chart and the About box.
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "ui/about_box_screen.h"
#include "ui/quake_ascii_chart_screen.h"

using namespace vorka::ui;

// Opens the two windows directly, without a main window, and inspects their child widgets by
// object name. The chart test rebuilds each cell's name and position from its index in the code
// list and compares them in dialog units, so it holds at whatever font the window uses. The other
// tests click the closing buttons and check the texts and pictures of the About box.
class ReferenceWindowsTest : public QObject {
  Q_OBJECT

 private slots:
  // 58 cells in five rows of twelve (ten in the last), each with its picture and its three-digit
  // code below the frame; none of the codes the chart leaves out.
  void chartCells() {
    QuakeAsciiChartScreen chart;
    chart.show();
    QCOMPARE(chart.windowTitle(), QStringLiteral("Quake ASCII Chart"));
    const auto& codes = QuakeAsciiChartScreen::codes();
    const int rowStarts[] = {1, 17, 29, 136, 150};
    // Twelve codes to a row, so this reads indexes 0, 12, 24, 36 and 48; a code added or dropped
    // early in the list shifts the later starts.
    for (int row = 0; row < 5; ++row) QCOMPARE(codes[static_cast<std::size_t>(row * 12)], rowStarts[row]);
    for (const int left : {0, 9, 10, 12, 13, 138, 140, 32, 65, 126}) {
      QVERIFY(std::find(codes.begin(), codes.end(), left) == codes.end());
    }
    // QLabel derives from QFrame, so the search would also find the code and picture labels; the
    // anchored pattern keeps only the cells.
    QCOMPARE(chart.findChildren<QFrame*>(QRegularExpression(QStringLiteral("^cell\\d{3}$"))).size(), 58);
    const DialogUnits& du = chart.units();
    for (std::size_t i = 0; i < codes.size(); ++i) {
      const QString digits = QStringLiteral("%1").arg(codes[i], 3, 10, QLatin1Char('0'));
      const int column = static_cast<int>(i) % 12;
      const int row = static_cast<int>(i) / 12;
      auto* cell = chart.findChild<QFrame*>(QStringLiteral("cell") + digits);
      QVERIFY2(cell, qPrintable(digits));
      // Index 13 is column 1, row 1: the cell is at (26, 37), 23 by 21 units, and its code label
      // at (32, 58), which is the cell's lower edge.
      QCOMPARE(cell->geometry(), du.rect(3 + 23 * column, 7 + 30 * row, 23, 21));
      auto* label = chart.findChild<QLabel*>(QStringLiteral("code") + digits);
      QCOMPARE(label->text(), digits);
      QCOMPARE(label->pos(), QPoint(du.x(9 + 23 * column), du.y(28 + 30 * row)));
      auto* picture = chart.findChild<QLabel*>(QStringLiteral("picture") + digits);
      QVERIFY2(!picture->pixmap().isNull(), qPrintable(digits));
      // mapTo needs the cell to be an ancestor of the picture, so the picture must stay a child of
      // its frame.
      QVERIFY(cell->rect().contains(picture->mapTo(cell, picture->rect().center())));
    }
    QCOMPARE(chart.findChild<QLabel*>(QStringLiteral("picture132"))->pixmap().size(), du.size(16, 16));
  }

  void chartReturns() {
    QuakeAsciiChartScreen chart;
    chart.show();
    QTest::mouseClick(chart.findChild<QPushButton*>(QStringLiteral("returnButton")), Qt::LeftButton);
    QVERIFY(!chart.isVisible());
  }

  void aboutBox() {
    AboutBoxScreen about;
    about.show();
    // The prefix is 11 characters long, its final space included; the text after it is left open.
    QCOMPARE(about.findChild<QLabel*>(QStringLiteral("moreInfoText"))->text().left(11),
             QStringLiteral("More Info: "));
    QVERIFY(!about.findChild<QLabel*>(QStringLiteral("aboutPicture"))->pixmap().isNull());
    // Every text fits inside the window.
    for (QLabel* label : about.findChildren<QLabel*>()) {
      QVERIFY2(about.rect().contains(label->geometry()), qPrintable(label->text()));
    }
    QTest::mouseClick(about.findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
    QCOMPARE(about.result(), static_cast<int>(QDialog::Accepted));
  }
};

QTEST_MAIN(ReferenceWindowsTest)
#include "reference_windows_test.moc"
