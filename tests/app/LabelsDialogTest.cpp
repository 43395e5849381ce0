// File > Print Labels...: the dialog's preview holds real symbols, its export writes a whole
// PDF or, cancelled, nothing; bad numbers show as a message, not a crash.
#include <QComboBox>
#include <QCompleter>
#include <QSettings>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include "Decoder.h"
#include "LabelsDialog.h"
#include "Designer.h"
#include "Main.h"
#include "StockCatalogue.h"

using namespace zimbrel;

// Each slot builds its own labels dialog on an EAN-13 barcode and a desktop whose error boxes and
// dialogs the test answers. Errors land in FErrors instead of on screen, and the remembered
// choices go to a temporary folder that lives as long as the test object.
class TestLabelsDialog : public QObject {
  Q_OBJECT

  QStringList FErrors;
  QString FChosenFile;
  // Shared by every slot. init() deletes the settings file inside it before each slot, so no
  // remembered layout, source or skip count carries from one test to the next.
  QTemporaryDir FSettings;

  // Every modal dialog returns Rejected at once without blocking, every file dialog returns
  // FChosenFile, and every error text is appended to FErrors, so counts such as FErrors.size() ==
  // 1 can be checked.
  TDesktop TestDesktop() {
    TDesktop d = TDesktop::Standard();
    d.ShowError = [this](QWidget*, const QString&, const QString& text) { FErrors.append(text); };
    d.RunModal = [](QDialog&) { return int(QDialog::Rejected); };
    d.RunFileDialog = [this](QFileDialog&) { return FChosenFile; };
    d.OpenSettings = nullptr;  // a main window here starts as the form has it, every run
    return d;
  }

  // The INI file that ItKeepsLayoutSourceAndSkipBetweenRuns opens through OpenSettings and that
  // init() removes.
  QString SettingsFile() const { return FSettings.filePath(QStringLiteral("zimbrel.conf")); }

  // Twelve digits without a check digit. The dialog's sequence counts up from this value and the
  // engine completes each check digit.
  static void Ean13(TQuorvBarcode& barcode) {
    barcode.SetStyle(bsEAN13);
    barcode.SetText("869000000010");
  }

 private slots:
  // Runs once before any slot. Both the native and the INI user-scope paths point into the
  // temporary folder, so whichever format a default QSettings uses stays out of the real user
  // settings.
  void initTestCase() {
    // The dialog's remembered choices go to a settings folder of the test's own.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, FSettings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, FSettings.path());
  }

  // Runs before every slot: a missing settings file makes the dialog start from its own defaults,
  // and an empty FErrors lets each test count its own messages.
  void init() {
    QFile::remove(SettingsFile());
    FErrors.clear();
  }

  void ThePreviewHoldsRealSymbolsNumberedFromTheValue() {
    TQuorvBarcode barcode;
    Ean13(barcode);
    TDesktop desktop = TestDesktop();
    TLabelsDialog dialog(barcode, desktop);
    // The start field of the sequence is filled from the barcode's text.
    QCOMPARE(dialog.EStart->text(), QStringLiteral("869000000010"));
    const QImage& page = dialog.PreviewImage();
    QVERIFY(!page.isNull());
    // 210 mm / 25.4 × 100 = 826.8, rounded to 827 pixels.
    QCOMPARE(page.width(), 827);  // A4 at 100 dpi
    // The third label of the first row: the value plus two, with its check digit.
    const QImage third =
        page.copy(QRect(page.width() * 2 / 3, 2, page.width() / 3, page.height() / 8));
    // The crop starts at x = 827 × 2 / 3 = 551, two pixels down, and is a third of the page wide
    // and an eighth tall, which holds the third label of the first row. The decoder's error text
    // is shown if it reads nothing.
    const test::TDecoded read = test::Decode(third);
    QVERIFY2(read.Valid, read.Error.c_str());
    // 869000000010 + 2 = 869000000012. Its EAN-13 weighted sum is 8 + 18 + 9 + 1 + 6 = 42, so the
    // check digit is 8.
    QCOMPARE(QString::fromStdString(read.Text), QStringLiteral("8690000000128"));
    // A screenshot is saved only when this variable is set, and it names the target file.
    if (!qEnvironmentVariableIsEmpty("ZIMBREL_LABELS_SHOT"))
      dialog.grab().save(qEnvironmentVariable("ZIMBREL_LABELS_SHOT"));
  }

  // An export must either write a complete PDF or leave no file at all, and it must never damage a
  // file that is already there.
  void ExportWritesTheWholeJobOrNothingWhenCancelled() {
    QTemporaryDir dir;
    TQuorvBarcode barcode;
    Ean13(barcode);
    TDesktop desktop = TestDesktop();
    TLabelsDialog dialog(barcode, desktop);
    // At 24 labels a sheet (the 3×8 default stock that the ZPL test names), 30 labels need two
    // pages. The PDF's page tree then holds "/Count 2".
    dialog.ECount->setValue(30);
    const QString done = dir.filePath(QStringLiteral("labels.pdf"));
    QVERIFY(dialog.ExportPdf(done));
    QFile written(done);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray pdf = written.readAll();
    QVERIFY(pdf.startsWith("%PDF-"));
    QVERIFY(pdf.contains("/Count 2"));
    QVERIFY(FErrors.isEmpty());

    // The job goes on only while the hook returns true. It returns false once ten records are
    // done, so the 30-label job stops partway.
    dialog.ProgressHook = [](const labels::TJobProgress& p) { return p.Records < 10; };
    const QString cancelled = dir.filePath(QStringLiteral("cancelled.pdf"));
    QVERIFY(!dialog.ExportPdf(cancelled));
    QVERIFY(!QFile::exists(cancelled));
    // Hidden files are counted too. Only labels.pdf is left, so a cancelled export leaves no
    // temporary file behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    // The file is still open from the first read and its position is at the end, so seek(0) is
    // needed before it can be read again.
    QVERIFY(!dialog.ExportPdf(done));
    QVERIFY(written.seek(0));
    QCOMPARE(written.readAll(), pdf);  // an earlier file stays as it was
  }

  void BadNumbersAndFilesShowAMessage() {
    QTemporaryDir dir;
    TQuorvBarcode barcode;
    Ean13(barcode);
    TDesktop desktop = TestDesktop();
    TLabelsDialog dialog(barcode, desktop);
    // The layout box is editable, so setCurrentText sets its edit text. The next check makes sure
    // "Custom" really took.
    dialog.CBLayout->setCurrentText(QStringLiteral("Custom"));
    QCOMPARE(dialog.CBLayout->currentText(), QStringLiteral("Custom"));
    // A 300 mm label cannot fit across the sheet. The layout is refused: there is no preview,
    // export is off, and Problems names the width.
    dialog.ELabelW->setValue(300);
    dialog.UpdatePreview();
    QVERIFY(dialog.PreviewImage().isNull());
    QVERIFY(!dialog.BExport->isEnabled());
    QVERIFY2(
        dialog.Problems->text().contains(QStringLiteral("smaller than the label width 300 mm")),
        qPrintable(dialog.Problems->text()));

    // A valid stock again, so the problems that follow come only from the data file.
    dialog.CBLayout->setCurrentText(QStringLiteral("a4-2x7-99.1x38.1"));
    QFile csv(dir.filePath(QStringLiteral("items.csv")));
    QVERIFY(csv.open(QIODevice::WriteOnly));
    csv.write("name,ean\nfirst,869000000001\nsecond,86900000000X\n");
    csv.close();
    dialog.RBFile->setChecked(true);
    dialog.EFile->setText(csv.fileName());
    // Emitting the signal does what leaving the field does: the file is read and its two header
    // names fill the column box.
    emit dialog.EFile->editingFinished();
    QCOMPARE(dialog.CBColumn->count(), 2);
    // Index 1 is the "ean" column.
    dialog.CBColumn->setCurrentIndex(1);
    dialog.UpdatePreview();
    QVERIFY(!dialog.PreviewImage().isNull());
    QVERIFY2(dialog.Problems->text().contains(QStringLiteral("line 3:")),
             qPrintable(dialog.Problems->text()));
    // What the preview refuses cannot be printed or exported, and the buttons say why.
    QVERIFY(!dialog.BPrint->isEnabled());
    QVERIFY(!dialog.BExport->isEnabled());
    QVERIFY2(dialog.BExport->toolTip().contains(QStringLiteral("line 3:")),
             qPrintable(dialog.BExport->toolTip()));
    // Exporting stops at the record and says so; no file appears.
    QVERIFY(!dialog.ExportPdf(dir.filePath(QStringLiteral("out.pdf"))));
    QCOMPARE(FErrors.size(), 1);
    QVERIFY(FErrors.first().startsWith(QStringLiteral("line 3: an EAN-13 text is 12 digits")));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("out.pdf"))));

    // No print service here: printing says so before drawing anything.
    dialog.RBSequence->setChecked(true);
    // The sequence source takes the bad file out of the way. Print then reaches the printer check,
    // and with no scheduler answering it fails before drawing.
    QVERIFY(!dialog.Print());
    QCOMPARE(FErrors.size(), 2);
    QVERIFY2(FErrors.last().contains(QStringLiteral("the print service is not running")), qPrintable(FErrors.last()));
  }

  void ItKeepsLayoutSourceAndSkipBetweenRuns() {
    QTemporaryDir dir;
    QFile csv(dir.filePath(QStringLiteral("items.csv")));
    QVERIFY(csv.open(QIODevice::WriteOnly));
    csv.write("name,ean,caption\nfirst,869000000001,One\n");
    csv.close();
    TQuorvBarcode barcode;
    Ean13(barcode);
    TDesktop desktop = TestDesktop();
    // Every dialog built with this desktop reads and writes the same INI file, so one dialog's
    // choices reach the next.
    desktop.OpenSettings = [this] {
      return std::make_unique<QSettings>(SettingsFile(), QSettings::IniFormat);
    };
    {
      // This dialog lives only inside the block. It is rejected and destroyed before `again` is
      // built, so `again` sees only what reached the settings file.
      TLabelsDialog dialog(barcode, desktop);
      dialog.CBLayout->setCurrentIndex(dialog.CBLayout->findText(QStringLiteral("a4-2x7-99.1x38.1")));
      dialog.RBFile->setChecked(true);
      dialog.EFile->setText(csv.fileName());
      emit dialog.EFile->editingFinished();
      dialog.CBColumn->setCurrentText(QStringLiteral("ean"));
      dialog.CBCaptionColumn->setCurrentText(QStringLiteral("caption"));
      dialog.ESkip->setValue(5);
      dialog.reject();
    }
    // Each check compares one remembered choice: layout, source, file, value column, caption
    // column and skip.
    TLabelsDialog again(barcode, desktop);
    QCOMPARE(again.CBLayout->currentText(), QStringLiteral("a4-2x7-99.1x38.1"));
    QVERIFY(again.RBFile->isChecked());
    QCOMPARE(again.EFile->text(), csv.fileName());
    QCOMPARE(again.CBColumn->currentText(), QStringLiteral("ean"));
    QCOMPARE(again.CBCaptionColumn->currentText(), QStringLiteral("caption"));
    QCOMPARE(again.ESkip->value(), 5);
    again.UpdatePreview();
    // The remembered file and columns form a valid job, so Problems stays empty.
    QVERIFY2(again.Problems->text().isEmpty(), qPrintable(again.Problems->text()));

    // A custom layout keeps its numbers; a file that has gone shows why, and nothing breaks.
    again.CBLayout->setCurrentText(QStringLiteral("Custom"));
    // `again` is still alive when `third` is built, so these choices must already be in the file
    // by then.
    again.ELabelW->setValue(61.5);
    again.reject();
    // The remembered path now points at nothing. The third dialog still restores it, and its
    // preview reports that it cannot read the file.
    QVERIFY(QFile::remove(csv.fileName()));
    TLabelsDialog third(barcode, desktop);
    QCOMPARE(third.CBLayout->currentText(), QStringLiteral("Custom"));
    QCOMPARE(third.ELabelW->value(), 61.5);
    third.UpdatePreview();
    QVERIFY(third.Problems->text().contains(QStringLiteral("cannot read")));
    QVERIFY(!third.BExport->isEnabled());
  }

  void TheLayoutListIsSearchable() {
    TQuorvBarcode barcode;
    Ean13(barcode);
    TDesktop desktop = TestDesktop();
    TLabelsDialog dialog(barcode, desktop);
    // With an editable box and a completer that matches anywhere in a name, typing part of a stock
    // name narrows the list.
    QVERIFY(dialog.CBLayout->isEditable());
    QCOMPARE(dialog.CBLayout->completer()->filterMode(), Qt::MatchContains);
    // A name typed in full chooses its stock.
    dialog.CBLayout->setEditText(QStringLiteral("A4-2X7-99.1X38.1"));
    QCOMPARE(dialog.CBLayout->itemText(dialog.CBLayout->currentIndex()),
             QStringLiteral("a4-2x7-99.1x38.1"));
    // The label width comes from the chosen stock, 99.1 mm wide as its name says.
    QCOMPARE(dialog.Job().Layout.LabelWidth, 99.1);
    // The catalogue stock depends on what is installed. The built-in checks above run either way,
    // and the rest is skipped only when nothing is installed.
    if (labels::CatalogueStock().empty()) QSKIP("no label template collection installed");
    const int avery = dialog.CBLayout->findText(QStringLiteral("avery-l7160"));
    QVERIFY(avery >= 0);
    dialog.CBLayout->setCurrentIndex(avery);
    // This stock is a grid of 3 columns by 7 rows.
    QCOMPARE(dialog.Job().Layout.Columns, 3);
    QCOMPARE(dialog.Job().Layout.Rows, 7);
  }

  void TheMainWindowOpensItFromTheFileMenu() {
    // The desktop has no OpenSettings, so the window starts from the form's own defaults.
    TFormMain window(TestDesktop());
    QVERIFY(window.PrintLabels1 != nullptr);
    QCOMPARE(window.PrintLabels1->text(), QStringLiteral("Print &Labels..."));
    int shown = 0;
    // Desktop() gives the window's own desktop, so replacing RunModal after construction changes
    // how the next dialog is run. This hook counts only labels dialogs.
    window.Desktop().RunModal = [&shown](QDialog& dialog) {
      shown += qobject_cast<TLabelsDialog*>(&dialog) != nullptr ? 1 : 0;
      return int(QDialog::Rejected);
    };
    window.PrintLabels1->trigger();
    QCOMPARE(shown, 1);
    // Its "Design Labels..." button closes it and opens the designer.
    window.Desktop().RunModal = [](QDialog& dialog) {
      auto* labels = qobject_cast<TLabelsDialog*>(&dialog);
      if (labels != nullptr) labels->BDesign->click();
      return dialog.result();
    };
    // No designer exists before the action. After it, a designer exists and is shown.
    QVERIFY(window.Designer() == nullptr);
    window.PrintLabels1->trigger();
    QVERIFY(window.Designer() != nullptr);
    QVERIFY(window.Designer()->isVisible());
  }
};

// Builds the application object and runs the slots in the order they are declared, with init()
// before each one.
QTEST_MAIN(TestLabelsDialog)
#include "LabelsDialogTest.moc"
