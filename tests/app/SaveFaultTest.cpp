// The window's Save and Export PDF on a full disk, in every file type: the old file stays byte
// for byte, no new file appears, and the message gives the cause. The disk fills up through
// the LD_PRELOAD shim of the writers' tests (tests/support/FullDisk.cpp).
#include <dlfcn.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "PlatformErrors.h"
#include "QtBitmap.h"
#include "QtPlatform.h"
#include "SymbolFile.h"

using namespace zimbrel;

namespace {

using TSetFullDisk = void (*)(const char*, long long, int);

}  // namespace

class TestSaveFaults : public QObject {
  Q_OBJECT

 private slots:
  void fullDiskKeepsTheOldFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<long long>("room");
    QTest::addColumn<bool>("syncFails");
    for (const char* name : {"symbol.bmp", "symbol.png", "symbol.svg", "symbol.pdf"}) {
      QTest::addRow("%s, no room", name) << QString::fromLatin1(name) << 0LL << false;
      QTest::addRow("%s, 100 bytes", name) << QString::fromLatin1(name) << 100LL << false;
      QTest::addRow("%s, sync fails", name) << QString::fromLatin1(name) << (1LL << 40) << true;
    }
  }

  void fullDiskKeepsTheOldFile() {
    QFETCH(QString, name);
    QFETCH(long long, room);
    QFETCH(bool, syncFails);
    const auto setFullDisk =
        reinterpret_cast<TSetFullDisk>(dlsym(RTLD_DEFAULT, "ZimbrelSetFullDisk"));
    if (setFullDisk == nullptr) QSKIP("the full-disk library is not loaded (LD_PRELOAD)");

    // Here, not in the scratch folder (TMPDIR) where the PDF is printed first.
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/save-XXXXXX"));
    QVERIFY(dir.isValid());
    TQtPlatform platform;
    TQuorvBarcode barcode;
    barcode.SetPlatform(&platform);
    barcode.SetStyle(bsCode128);
    barcode.SetText(std::string("SAVE-\x84", 6));
    const QImage preview = BitmapImage(*barcode.GetBitmap());
    const QByteArray old(3000, 'x');
    const QString oldFile = dir.filePath(name);
    const QString newFile = dir.filePath(QStringLiteral("new-") + name);
    {
      QFile file(oldFile);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(old);
    }

    const QByteArray path = QFile::encodeName(dir.path());
    setFullDisk(path.constData(), room, syncFails ? 1 : 0);
    QStringList messages;
    const bool pdf = name.endsWith(QLatin1String(".pdf"));
    for (const QString& target :
         pdf ? QStringList{oldFile, newFile, oldFile} : QStringList{oldFile, newFile}) {
      try {
        // The third time: Export PDF, the symbol at a position of the page.
        if (messages.size() == 2)
          ExportSymbolPdf(barcode, platform, target, 10, 10);
        else
          SaveSymbol(barcode, platform, preview, target);
        messages << QStringLiteral("saved without complaint");
      } catch (const EFileError& e) {
        messages << QString::fromUtf8(e.what());
      }
    }
    setFullDisk(nullptr, 0, 0);

    const QString cause = syncFails ? QStringLiteral("Input/output error")
                                    : QStringLiteral("No space left on device");
    for (const QString& message : messages) QVERIFY2(message.contains(cause), qPrintable(message));
    QFile file(oldFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList{name});

    // With room again, both are written whole.
    SaveSymbol(barcode, platform, preview, oldFile);
    SaveSymbol(barcode, platform, preview, newFile);
    QVERIFY(QFileInfo(oldFile).size() > 0 && QFileInfo(oldFile).size() != old.size());
    QVERIFY(QFileInfo(newFile).size() > 0);
  }
};

QTEST_MAIN(TestSaveFaults)
#include "SaveFaultTest.moc"
