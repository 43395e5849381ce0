// File > Design Labels...: objects added from the toolbar, dragged on the label with the mouse
// (snapped to 0.5 mm, one undo step per drag), edited, deleted, saved and read back; nothing
// exported while an object shows an error; the sheet preview's pages.
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

#include "Decoder.h"
#include "Designer.h"
#include "DesignerProperties.h"
#include "DesignerView.h"
#include "Main.h"

using namespace zimbrel;
using namespace zimbrel::labels;

namespace {

// Mouse events as a user's drag makes them, held button included.
void Drag(QWidget* viewport, QPoint from, QPoint to) {
  const auto send = [viewport](QEvent::Type type, QPoint at, Qt::MouseButton button,
                               Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, viewport->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
  };
  send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  const int steps = 6;
  for (int i = 1; i <= steps; ++i)
    send(QEvent::MouseMove, from + (to - from) * i / steps, Qt::NoButton, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// A page of a PDF as an image, by pdftoppm; null when it fails.
QImage PdfPage(const QString& pdf, int dpi, const QString& directory) {
  QProcess p;
  const QString base = directory + QStringLiteral("/page");
  p.start(QStringLiteral("pdftoppm"),
          {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
           QStringLiteral("-singlefile"), QStringLiteral("-f"), QStringLiteral("1"),
           QStringLiteral("-l"), QStringLiteral("1"), pdf, base});
  if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
  return QImage(base + QStringLiteral(".png"));
}

QString PdfText(const QString& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  if (!p.waitForFinished(30000)) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

bool OnGrid(double mm) {
  return std::abs(mm * 2 - std::round(mm * 2)) < 1e-9;
}

}  // namespace

class TestDesigner : public QObject {
  Q_OBJECT

  QTemporaryDir FSettings;
  QTemporaryDir FDir;
  QStringList FErrors;
  QString FChosenFile;
  TDesktop FDesktop;

  QString WriteCsv() {
    const QString name = FDir.filePath(QStringLiteral("products.csv"));
    QFile csv(name);
    if (!csv.open(QIODevice::WriteOnly)) return {};
    csv.write(
        "name,gtin,lot\nGreen Tea 250 g,869000000001,LOT100\n"
        "Black Tea 500 g,869000000002,LOT101\nMint 50 g,869000000003,LOT102\n");
    return name;
  }

  // A designer whose records are the CSV file, with a text and a barcode of its columns.
  std::unique_ptr<TDesigner> ProductDesigner() {
    auto designer = std::make_unique<TDesigner>(FDesktop);
    designer->resize(1100, 700);
    designer->show();
    TDesignSource source;
    source.Kind = TDesignSourceKind::Csv;
    source.File = WriteCsv();
    designer->SetSource(source);
    designer->AAddText->trigger();
    designer->AAddBarcode->trigger();
    TDesignObject barcode = designer->Document().Design().Objects[1];
    barcode.Style = "ean13";
    barcode.Data = "{gtin}";
    designer->Document().ChangeObject(1, barcode, QStringLiteral("Change Style"));
    return designer;
  }

 private slots:
  void initTestCase() {
    // Recent designs go to a settings folder of the test's own, never the user's.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, FSettings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, FSettings.path());
    FDesktop = TDesktop::Standard();
    FDesktop.ShowError = [this](QWidget*, const QString&, const QString& text) {
      FErrors.append(text);
    };
    FDesktop.RunModal = [](QDialog&) { return int(QDialog::Rejected); };
    FDesktop.RunFileDialog = [this](QFileDialog&) { return FChosenFile; };
    FDesktop.OpenSettings = [this] {
      return std::make_unique<QSettings>(FSettings.filePath(QStringLiteral("zimbrel.conf")),
                                         QSettings::IniFormat);
    };
  }

  void init() { FErrors.clear(); }

  void AddsObjectsWithTheColumnsAsFields() {
    auto designer = ProductDesigner();
    QCOMPARE(designer->Fields->count(), 3);
    QCOMPARE(designer->Fields->item(1)->text(), QStringLiteral("gtin"));
    const auto& objects = designer->Document().Design().Objects;
    QCOMPARE(objects.size(), std::size_t(2));
    QCOMPARE(objects[0].Type, TDesignObjectType::Text);
    QCOMPARE(objects[0].Text, std::string("{name}"));  // the first column, offered first
    QCOMPARE(designer->Objects->count(), 2);
    QVERIFY2(designer->Problems().isEmpty(), qPrintable(designer->Problems().join('\n')));
    QVERIFY(designer->APrint->isEnabled());
    // The chosen object's values in the panel; a change there is one undo step.
    designer->SelectObject(0);
    QCOMPARE(designer->Properties->EText->text(), QStringLiteral("{name}"));
    const int steps = designer->Document().UndoStack().count();
    designer->Properties->ESize->setValue(14);
    QCOMPARE(designer->Document().Design().Objects[0].Size, 14.0);
    QCOMPARE(designer->Document().UndoStack().count(), steps + 1);
    designer->AUndo->trigger();
    QCOMPARE(designer->Document().Design().Objects[0].Size, 10.0);
    QCOMPARE(designer->Properties->ESize->value(), 10.0);
    // Another stock, chosen by typing its name into the searchable list; undone in one step.
    designer->CBStock->setEditText(QStringLiteral("A4-2x7-99.1x38.1"));
    QCOMPARE(designer->Document().Design().StockName, std::string("a4-2x7-99.1x38.1"));
    QCOMPARE(designer->Document().Design().Stock.LabelWidth, 99.1);
    designer->AUndo->trigger();
    QCOMPARE(designer->Document().Design().StockName, std::string("a4-3x8-70x37"));
    QCOMPARE(designer->CBStock->currentText(), QStringLiteral("a4-3x8-70x37"));
    if (!qEnvironmentVariableIsEmpty("ZIMBREL_DESIGNER_SHOT"))
      designer->grab().save(qEnvironmentVariable("ZIMBREL_DESIGNER_SHOT"));
  }

  void DragSnapsAndUndoesInOneStep() {
    auto designer = ProductDesigner();
    TDesignView* view = designer->View;
    const TDesignObject before = designer->Document().Design().Objects[1];
    const QRectF rect = view->ObjectRectMM(1);
    QVERIFY(!rect.isEmpty());
    const QPoint from = view->mapFromScene(rect.center());
    // About 3.3 mm right and 1.2 mm down: the object lands on the 0.5 mm grid.
    const QPoint to = view->mapFromScene(rect.center() + QPointF(3.3, 1.2));
    const int steps = designer->Document().UndoStack().count();
    Drag(view->viewport(), from, to);
    const TDesignObject after = designer->Document().Design().Objects[1];
    QCOMPARE(designer->Document().UndoStack().count(), steps + 1);
    QVERIFY(OnGrid(after.X) && OnGrid(after.Y));
    QVERIFY2(std::abs(after.X - before.X - 3.3) <= 0.5, qPrintable(QString::number(after.X)));
    QVERIFY2(std::abs(after.Y - before.Y - 1.2) <= 0.5, qPrintable(QString::number(after.Y)));
    QCOMPARE(designer->Selected(), 1);
    designer->AUndo->trigger();
    QCOMPARE(designer->Document().Design().Objects[1].X, before.X);
    QCOMPARE(designer->Document().Design().Objects[1].Y, before.Y);
    designer->ARedo->trigger();
    QCOMPARE(designer->Document().Design().Objects[1].X, after.X);

    // The keyboard: arrows nudge by the grid, Delete removes, undo brings it back.
    designer->SelectObject(1);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Right);
    QCOMPARE(designer->Document().Design().Objects[1].X, after.X + 0.5);
    QTest::keyClick(view, Qt::Key_Delete);
    QCOMPARE(designer->Document().Design().Objects.size(), std::size_t(1));
    designer->AUndo->trigger();
    QCOMPARE(designer->Document().Design().Objects.size(), std::size_t(2));
    QCOMPARE(designer->Document().Design().Objects[1].Style, std::string("ean13"));
  }

  void SavesAndReopensTheDesign() {
    auto designer = ProductDesigner();
    QVERIFY(designer->isWindowModified());
    const QString file = FDir.filePath(QStringLiteral("product.json"));
    FChosenFile = file;
    designer->ASave->trigger();  // a new design: Save asks for the name
    QVERIFY2(FErrors.isEmpty(), qPrintable(FErrors.join('\n')));
    QVERIFY(QFile::exists(file));
    QVERIFY(!designer->isWindowModified());
    QVERIFY(designer->windowTitle().contains(QStringLiteral("product.json")));

    TDesigner reopened(FDesktop);
    reopened.OpenDesign(file);
    const TDesign& a = designer->Document().Design();
    const TDesign& b = reopened.Document().Design();
    QCOMPARE(b.StockName, a.StockName);
    QCOMPARE(b.Objects.size(), a.Objects.size());
    for (std::size_t i = 0; i < a.Objects.size(); ++i) {
      QCOMPARE(b.Objects[i].Type, a.Objects[i].Type);
      QCOMPARE(b.Objects[i].X, a.Objects[i].X);
      QCOMPARE(b.Objects[i].Y, a.Objects[i].Y);
    }
    QCOMPARE(b.Objects[1].Data, std::string("{gtin}"));
    QVERIFY(!reopened.Document().UndoStack().canUndo());
    // The file is offered again under Open Recent, the newest first.
    QVERIFY(!reopened.RecentMenu->actions().isEmpty());
    QCOMPARE(reopened.RecentMenu->actions().first()->data().toString(),
             QFileInfo(file).absoluteFilePath());

    // A folder that is not there: a message, the old file untouched, the changes still unsaved.
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray before = saved.readAll();
    designer->AAddBox->trigger();
    FChosenFile = FDir.filePath(QStringLiteral("missing/product.json"));
    designer->ASaveAs->trigger();
    QCOMPARE(FErrors.size(), 1);
    QVERIFY2(FErrors.first().contains(QStringLiteral("missing/product.json")),
             qPrintable(FErrors.first()));
    QVERIFY(designer->isWindowModified());
    QVERIFY(saved.seek(0));
    QCOMPARE(saved.readAll(), before);

    // A picture is written relative to the design's folder and found again from there.
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    const QString logoFile = FDir.filePath(QStringLiteral("logo.png"));
    QVERIFY(logo.save(logoFile));
    FChosenFile = logoFile;
    designer->AAddImage->trigger();
    QVERIFY2(designer->Problems().isEmpty(), qPrintable(designer->Problems().join('\n')));
    QVERIFY(QDir(FDir.path()).mkpath(QStringLiteral("sub")));
    const QString moved = FDir.filePath(QStringLiteral("sub/moved.json"));
    designer->SaveDesign(moved);
    QFile json(moved);
    QVERIFY(json.open(QIODevice::ReadOnly));
    QVERIFY2(json.readAll().contains("\"../logo.png\""), "the picture's name is not relative");
    TDesigner third(FDesktop);
    third.SetSource(designer->Source());
    third.OpenDesign(moved);
    QCOMPARE(third.Document().Design().Objects.back().Type, TDesignObjectType::Image);
    QVERIFY2(third.Problems().isEmpty(), qPrintable(third.Problems().join('\n')));
  }

  void ExportsZplForAThermalPrinter() {
    auto designer = ProductDesigner();
    const QString zpl = FDir.filePath(QStringLiteral("products.zpl"));
    QVERIFY(designer->ExportZpl(zpl, 203));
    QVERIFY2(FErrors.isEmpty(), qPrintable(FErrors.join('\n')));
    QFile file(zpl);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // One block a record, each EAN-13 drawn by the printer from its own data digits.
    QCOMPARE(text.count("^XA"), 3);
    for (const char* data : {"^FD869000000001^FS", "^FD869000000002^FS", "^FD869000000003^FS"})
      QVERIFY2(text.contains(data), data);
    QVERIFY(text.contains("^BE"));
    QVERIFY(!designer->ExportZpl(FDir.filePath(QStringLiteral("odd.zpl")), 250));
    QVERIFY(!QFile::exists(FDir.filePath(QStringLiteral("odd.zpl"))));
  }

  void ExportsAPdfThatScansAndReads() {
    auto designer = ProductDesigner();
    designer->ESkip->setValue(1);
    const QString pdf = FDir.filePath(QStringLiteral("products.pdf"));
    QVERIFY(designer->ExportPdf(pdf));
    QVERIFY2(FErrors.isEmpty(), qPrintable(FErrors.join('\n')));
    // The three records on the first page, after the skipped label, each its own symbol.
    const QImage page = PdfPage(pdf, 300, FDir.path());
    if (!qEnvironmentVariableIsEmpty("ZIMBREL_EXPORT_SHOT"))
      page.save(qEnvironmentVariable("ZIMBREL_EXPORT_SHOT"));
    QVERIFY(!page.isNull());
    const TLabelLayout& stock = designer->Document().Design().Stock;
    const auto cell = [&](int index) {
      const TCellDots c = CellDots(stock, index, 300);
      return page.copy(QRect(QPoint(int(c.Left), int(c.Top)), QPoint(int(c.Right), int(c.Bottom))));
    };
    const char* expected[] = {"8690000000012", "8690000000029", "8690000000036"};
    for (int i = 0; i < 3; ++i) {
      const test::TDecoded d = test::Decode(cell(i + 1));
      QVERIFY2(d.Valid, d.Error.c_str());
      QCOMPARE(QString::fromStdString(d.Format), QStringLiteral("EAN-13"));
      QCOMPARE(d.Text, std::string(expected[i]));
    }
    // The skipped label is left alone, and so is the one after the last record.
    QVERIFY(!test::Decode(cell(0)).Valid);
    QVERIFY(!test::Decode(cell(4)).Valid);
    const QString text = PdfText(pdf);
    for (const char* name : {"Green Tea 250 g", "Black Tea 500 g", "Mint 50 g"})
      QVERIFY2(text.contains(QLatin1String(name)), name);

    // Cancelled: no file, an earlier one as it was.
    QFile earlier(pdf);
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    const QByteArray before = earlier.readAll();
    designer->ProgressHook = [](const TJobProgress&) { return false; };
    QVERIFY(!designer->ExportPdf(pdf));
    QVERIFY(earlier.seek(0));
    QCOMPARE(earlier.readAll(), before);
    QVERIFY(FErrors.isEmpty());
  }

  void ClosingAsksBeforeChangesAreLost() {
    auto designer = ProductDesigner();
    int asked = 0;
    designer->AskToSave = [&asked] {
      ++asked;
      return int(QMessageBox::Cancel);
    };
    QVERIFY(!designer->close());
    QCOMPARE(asked, 1);
    QVERIFY(designer->isVisible());
    designer->AskToSave = [] { return int(QMessageBox::Discard); };
    QVERIFY(designer->close());
    // Nothing changed since the last save: no question.
    TDesigner fresh(FDesktop);
    fresh.AskToSave = [&asked] { return ++asked; };
    fresh.show();
    QVERIFY(fresh.close());
    QCOMPARE(asked, 1);
  }

  void NothingIsExportedWhileAnObjectShowsAnError() {
    auto designer = ProductDesigner();
    TDesignObject barcode = designer->Document().Design().Objects[1];
    barcode.Data = "{price}";  // no such column
    designer->Document().ChangeObject(1, barcode, QStringLiteral("Change Data"));
    QVERIFY(!designer->Problems().isEmpty());
    QVERIFY2(designer->Problems().first().contains(QStringLiteral("{price}")),
             qPrintable(designer->Problems().first()));
    QVERIFY(designer->Problems().first().contains(QStringLiteral("objects[1]")));
    QVERIFY(!designer->APrint->isEnabled());
    QVERIFY(!designer->AExportPdf->isEnabled());
    QVERIFY(designer->AExportPdf->toolTip().contains(QStringLiteral("{price}")));
    QVERIFY(designer->ProblemLine->isVisibleTo(designer.get()));
    const QString pdf = FDir.filePath(QStringLiteral("refused.pdf"));
    QVERIFY(!designer->ExportPdf(pdf));
    QVERIFY(!QFile::exists(pdf));
    designer->AUndo->trigger();
    QVERIFY(designer->Problems().isEmpty());
    QVERIFY(designer->AExportPdf->isEnabled());

    // A box dragged past the label's edge.
    designer->AAddBox->trigger();
    designer->Document().MoveObject(2, 10, 0);
    QVERIFY(!designer->AExportPdf->isEnabled());
    QVERIFY2(designer->Problems().join('\n').contains(QStringLiteral("beyond the label")),
             qPrintable(designer->Problems().join('\n')));
  }

  void TheSheetPreviewCountsPagesWithTheSkip() {
    TDesigner designer(FDesktop);
    designer.AAddText->trigger();  // {seq}
    TDesignSource source;
    source.Count = 30;
    designer.SetSource(source);
    TDesignRun run{designer.Document().Design(), source, 20, 1};
    TDesignerSheet sheet(run, FDesktop);
    // 20 used + 30 labels on sheets of 24: three pages.
    QCOMPARE(sheet.Pages(), 3);
    QVERIFY2(sheet.Problems->text().isEmpty(), qPrintable(sheet.Problems->text()));
    // The used labels are shaded; the first label printed is the 21st cell's.
    const QImage& image = sheet.PageImage();
    QVERIFY(!image.isNull());
    const QColor used = image.pixelColor(image.width() / 6, image.height() / 16);
    QVERIFY2(used != QColor(Qt::white), qPrintable(used.name()));
    if (!qEnvironmentVariableIsEmpty("ZIMBREL_SHEET_SHOT"))
      sheet.grab().save(qEnvironmentVariable("ZIMBREL_SHEET_SHOT"));
    QCOMPARE(sheet.PageLine->text(), QStringLiteral("Page 1 of 3"));
    QVERIFY(!sheet.BPrevious->isEnabled());
    sheet.BNext->click();
    sheet.BNext->click();
    QCOMPARE(sheet.PageLine->text(), QStringLiteral("Page 3 of 3"));
    QVERIFY(!sheet.BNext->isEnabled());
  }

  void TheMainWindowOpensIt() {
    TFormMain window(FDesktop);
    QCOMPARE(window.DesignLabels1->text(), QStringLiteral("Desi&gn Labels..."));
    window.DesignLabels1->trigger();
    QVERIFY(window.Designer() != nullptr);
    QVERIFY(window.Designer()->isVisible());
    TDesigner* first = window.Designer();
    window.DesignLabels1->trigger();  // one designer, raised again
    QCOMPARE(window.Designer(), first);
    // Exit with unsaved changes asks the designer first; Cancel keeps it open.
    first->AAddText->trigger();
    int asked = 0;
    first->AskToSave = [&asked] {
      ++asked;
      return int(QMessageBox::Cancel);
    };
    window.Exit1->trigger();
    QCOMPARE(asked, 1);
    QVERIFY(first->isVisible());
  }
};

QTEST_MAIN(TestDesigner)
#include "DesignerTest.moc"
