// The program's storage for one run: the built-in default font fills the letter table, and
// generation writes real scripts into the script directory.
#include "ui/session_storage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "platform/errors.h"
#include "platform/file_system.h"
#include "support/records_fixture.h"

using namespace vorka;
using namespace vorka::ui;

// Follows the letters from the built-in font into a script on the real file system, with a
// temporary directory as the script folder. The letter table is the shared state: fillLetterTable
// must succeed before generate can draw from it.
class SessionStorageTest : public QObject {
  Q_OBJECT

 private slots:
  void defaultFontAndRealScripts() {
    SessionStorage storage(platform::systemFileSystem());
    records::LetterTable letters;
    QCOMPARE(storage.fillLetterTable("DEFFONT.FNT", &letters).code, int{kOk});
    QVERIFY(letters.find('H') != nullptr);
    QCOMPARE(storage.fillLetterTable("OTHER.FNT", &letters).code, int{kFileNotFound});
    // A failed load must empty the table, so that letters of the font loaded before cannot be
    // drawn under another font's name.
    QVERIFY(letters.empty());

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    records::SetupRecord cfg = records::SetupRecord::setupDefaults();
    cfg.QUAKECFGDIR = (dir.path() + QStringLiteral("/")).toStdString();
    // Loaded again because the failed lookup above left the table empty.
    QVERIFY(storage.fillLetterTable("DEFFONT.FNT", &letters).code == kOk);
    generation::GenerationState state;
    const auto result = storage.generate(testing::message("HI", "HI.CFG"), cfg, letters, state);
    QCOMPARE(result.code, int{kOk});
    QCOMPARE(QString::fromStdString(result.caption), QStringLiteral("Message Script Saved."));
    QFile script(dir.filePath(QStringLiteral("HI.CFG")));
    QVERIFY(script.open(QIODevice::ReadOnly));
    const QByteArray text = script.readAll();
    QVERIFY(text.startsWith("SAY \""));
    // 0x0B is 11, the character that must appear wherever a glyph has ink.
    QVERIFY(text.contains('\x0B'));  // the default message character draws the ink
  }
};

QTEST_MAIN(SessionStorageTest)
#include "session_storage_test.moc"
