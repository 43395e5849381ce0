// Print Labels' ZPL half: the file written whole at the chosen resolution (or nothing when
// cancelled), the resolution read from a queue's make and model, Save ZPL enabled with Export.
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include "LabelsDialog.h"
#include "LabelsZpl.h"

using namespace zimbrel;

// Drives the labels dialog's ZPL part: ExportZpl, the dpi choice and the Save button. It shares
// the dialog's ProgressHook and export state.
class TestLabelsZpl : public QObject {
  Q_OBJECT

  QStringList FErrors;

  // Errors are recorded instead of shown, and every modal dialog is rejected at once.
  TDesktop TestDesktop() {
    TDesktop d = TDesktop::Standard();
    d.ShowError = [this](QWidget*, const QString&, const QString& text) { FErrors.append(text); };
    d.RunModal = [](QDialog&) { return int(QDialog::Rejected); };
    return d;
  }

 private slots:
  void SavesTheJobAtTheChosenResolutionOrNothing() {
    QTemporaryDir dir;
    TQuorvBarcode barcode;
    barcode.SetStyle(bsEAN13);
    barcode.SetText("869000000010");
    TDesktop desktop = TestDesktop();
    TLabelsDialog dialog(barcode, desktop);
    dialog.ECount->setValue(5);
    // Picks the dpi entry whose item data is 300.
    dialog.Zpl->CBDpi->setCurrentIndex(dialog.Zpl->CBDpi->findData(300));
    const QString file = dir.filePath(QStringLiteral("labels.zpl"));
    QVERIFY(dialog.Zpl->ExportZpl(file));
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray zpl = written.readAll();
    // Each label is one format block opened by ^XA, so five labels give five blocks.
    QCOMPARE(zpl.count("^XA"), 5);
    // 70 mm / 25.4 × 300 = 826.8 rounds to 827 dots wide, and 37 mm gives 437.0, so 437 dots long.
    QCOMPARE(zpl.count("^PW827^LL437"), 5);  // a4-3x8-70x37's label at 300 dpi
    // The EAN-13 barcode field command appears in the output.
    QVERIFY(zpl.contains("^BEN,"));
    // The fifth record, the start value plus four, is sent as twelve digits with no check digit.
    QVERIFY(zpl.contains("^FD869000000014^FS"));
    QVERIFY(FErrors.isEmpty());

    // Cancels after two records. The half-written job must not leave a file.
    dialog.ProgressHook = [](const labels::TJobProgress& p) { return p.Records < 2; };
    const QString cancelled = dir.filePath(QStringLiteral("cancelled.zpl"));
    QVERIFY(!dialog.Zpl->ExportZpl(cancelled));
    QVERIFY(!QFile::exists(cancelled));
  }

  // The ZPL Save button follows the enabled state of Export, so anything that blocks a PDF export
  // also blocks saving ZPL.
  void SaveFollowsExport() {
    TQuorvBarcode barcode;
    TDesktop desktop = TestDesktop();
    TLabelsDialog dialog(barcode, desktop);
    dialog.BExport->setEnabled(false);
    QVERIFY(!dialog.Zpl->BSave->isEnabled());
    dialog.BExport->setEnabled(true);
    QVERIFY(dialog.Zpl->BSave->isEnabled());
  }

  void ResolutionFromMakeAndModel() {
    // A resolution is read from the text around "dpi", in either case.
    QCOMPARE(ResolutionInMakeAndModel(QStringLiteral("Zebra ZD421 300dpi ZPL")), 300);
    QCOMPARE(ResolutionInMakeAndModel(QStringLiteral("Zebra ZPL Label Printer, 203 DPI")), 203);
    // 250 is not taken as a resolution, so the result is 0, the same as a name with no number at
    // all.
    QCOMPARE(ResolutionInMakeAndModel(QStringLiteral("Generic 250dpi")), 0);
    QCOMPARE(ResolutionInMakeAndModel(QStringLiteral("Local Raw Printer")), 0);
    // The maker's name alone or "ZPL" in the text marks a queue as taking ZPL. A raw queue with
    // neither does not.
    QVERIFY(labels::IsZplMakeAndModel("Zebra ZD421"));
    QVERIFY(labels::IsZplMakeAndModel("Generic ZPL Label Printer"));
    QVERIFY(!labels::IsZplMakeAndModel("Local Raw Printer"));
  }
};

// Builds the application object and runs the slots in order.
QTEST_MAIN(TestLabelsZpl)
#include "LabelsZplTest.moc"
