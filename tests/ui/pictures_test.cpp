// The built-in pictures: their raw pixels against the PNGs drawn beside them at build time, which
// the program used to load, and the About box and the character chart fitting their pictures at
// every font size.
#include "ui/pictures.h"

#include <QDir>
#include <QLabel>
#include <QSet>
#include <QTest>

#include "ui/about_box_screen.h"
#include "ui/picture_data.h"
#include "ui/quake_ascii_chart_screen.h"

using namespace vorka::ui;

class PicturesTest : public QObject {
  Q_OBJECT

 private slots:
  // One built-in picture per drawn PNG, the same size, format and pixels, shown as the same
  // pixmap as one loaded from the PNG.
  void builtInPixelsMatchTheDrawnPngs() {
    const QDir dir(QStringLiteral(VORKA_PICTURE_DIR));
    const QStringList files = dir.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    QCOMPARE(files.size(), 62);
    QSet<QString> builtIn;
    for (const PictureData& data : pictureData()) builtIn.insert(QString::fromLatin1(data.name));
    QCOMPARE(builtIn.size(), static_cast<qsizetype>(pictureData().size()));
    for (const QString& file : files) {
      const QString name = file.chopped(4);
      QVERIFY2(builtIn.contains(name), qPrintable(name));
      const QImage png(dir.filePath(file));
      QVERIFY2(!png.isNull(), qPrintable(file));
      const QImage image = pictureImage(name);
      QCOMPARE(image.size(), png.size());
      QCOMPARE(image.format(), png.format());
      QVERIFY2(image == png, qPrintable(name));
      QVERIFY2(picture(name).toImage() == QPixmap(dir.filePath(file)).toImage(), qPrintable(name));
    }
    QCOMPARE(builtIn.size(), files.size());
  }

  void unknownNamesAndTheIcon() {
    QVERIFY(picture(QStringLiteral("NOSUCH_BMP")).isNull());
    QVERIFY(pictureImage(QStringLiteral("ABOUT")).isNull());
    // Asked again, a picture is the same pixmap.
    QCOMPARE(picture(QStringLiteral("BGRND_BMP")).cacheKey(),
             picture(QStringLiteral("BGRND_BMP")).cacheKey());
    QCOMPARE(programIcon().availableSizes(), (QList<QSize>{QSize(16, 16), QSize(32, 32)}));
  }

  // The About picture is ABOUT_BMP smoothly fitted to the window, again after a font change.
  void aboutPictureFitsTheWindow() {
    AboutBoxScreen about;
    about.show();
    auto* label = about.findChild<QLabel*>(QStringLiteral("aboutPicture"));
    for (const int pointSize : {10, 16}) {
      QFont font = about.font();
      font.setPointSize(pointSize);
      about.setFont(font);
      QCOMPARE(label->size(), about.size());
      const QImage expected = picture(QStringLiteral("ABOUT_BMP"))
                                  .scaled(label->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                  .toImage();
      QVERIFY2(label->pixmap().toImage() == expected, qPrintable(QString::number(pointSize)));
    }
  }

  // The chart's pictures grow with the window's line height (16 pixels shows them at their own
  // size); 132 fills 16 x 16 units. Again after a font change.
  void chartPicturesFollowTheFont() {
    QuakeAsciiChartScreen chart;
    chart.show();
    for (const int pointSize : {10, 16}) {
      QFont font = chart.font();
      font.setPointSize(pointSize);
      chart.setFont(font);
      const int line = chart.units().baseHeight();
      const QList<std::pair<QString, QSize>> cells{{QStringLiteral("001"), QSize(line, line)},
                                                   {QStringLiteral("159"), QSize(line, line)},
                                                   {QStringLiteral("132"), chart.units().size(16, 16)}};
      for (const auto& [digits, size] : cells) {
        const QPixmap shown = chart.findChild<QLabel*>(QStringLiteral("picture") + digits)->pixmap();
        const QImage expected = picture(QStringLiteral("SMALL") + digits + QStringLiteral("_BMP"))
                                    .scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                                    .toImage();
        QVERIFY2(shown.toImage() == expected,
                 qPrintable(digits + QLatin1Char(' ') + QString::number(pointSize)));
      }
    }
  }
};

QTEST_MAIN(PicturesTest)
#include "pictures_test.moc"
